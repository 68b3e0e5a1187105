#include "Frameworks/Predicates/TqPrediBase.h"

#include "Frameworks/Ombrino/PrediBaseDocumentBasics.h"
#include "Frameworks/Predicates/PredicatePropertyList.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

using ns::Array;
using ns::Object;
using ns::Ref;
using Self = TqPrediBase;

NS_REGISTER_CLASS_WITH(TqPrediBase, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "newPlist", &Self::newPlist);
  NS_OPERATION(c, "releasePredLists", &Self::releasePredLists);
  NS_OPERATION(c, "readPlist:", &Self::readPlist);
  NS_OPERATION(c, "writePlist:", &Self::writePlist);
  NS_OPERATION(c, "readPred:", &Self::readPred);
  NS_OPERATION(c, "writePred:", &Self::writePred);
  NS_OPERATION(c, "predsToPlist", &Self::predsToPlist);
  NS_OPERATION(c, "plistToPreds", &Self::plistToPreds);
  NS_CLASS_OPERATION(c, "setFormManager:", &Self::setFormManager);
  NS_OPERATION(c, "predicateList", &Self::predicateList);
  NS_OPERATION(c, "formList", &Self::formList);
  NS_OPERATION(c, "ombretteList", &Self::ombretteList);
  NS_OPERATION(c, "weigthList", &Self::weigthList);
})

namespace {

constexpr const char* kFormList = "FormList";
constexpr const char* kPredicateList = "PredicateList";
constexpr const char* kOmbretteList = "OmbretteList";
constexpr const char* kWeightList = "WeightList";
constexpr const char* kReferencedFormList = "ReferencedFormList";

void refuse(const std::string& what, const std::string& why) {
  ns::log::error("TqPrediBase " + what + ": " + why + "; the lists stay as they were");
}

// What a predicate base's archive may create: its own classes and the
// older system's list.
const std::vector<const ns::Class*>& archiveClasses() {
  static const std::vector<const ns::Class*> classes = [] {
    std::vector<const ns::Class*> c = PrediBaseDocumentBasics::predicateBaseClasses();
    if (const ns::Class* list = ns::Class::named("ListReader")) c.push_back(list);
    return c;
  }();
  return classes;
}

}  // namespace

void TqPrediBase::newPlist() { plist = ns::Dictionary::mutableDictionary(); }

void TqPrediBase::releasePredLists() {
  myFormList = nullptr;
  myPredicateList = nullptr;
  myOmbretteList = nullptr;
  myWeightList = nullptr;
}

bool TqPrediBase::readPlist(const std::string& path) {
  const std::optional<std::string> bytes = ns::AtomicFile::read(path);
  if (!bytes) {
    refuse("readPlist:", "cannot read " + path);
    return false;
  }
  return readPlistData(*bytes);
}

bool TqPrediBase::readPlistData(std::string_view bytes) {
  Ref<Object> read;
  try {
    read = ns::PropertyList::read(bytes, ns::PropertyListMutability::MutableContainers);
  } catch (const ns::Exception& e) {
    refuse("readPlist:", e.reason());
    return false;
  }
  auto* dictionary = ns::as<ns::Dictionary>(read.get());
  if (!dictionary) {
    refuse("readPlist:", "the property list is no dictionary");
    return false;
  }
  plist = dictionary;
  return true;
}

void TqPrediBase::writePlist(const std::string& path) {
  if (plist) ns::PropertyList::writeFile(path, plist.get());
}

bool TqPrediBase::readPred(const std::string& path) {
  const std::optional<std::string> bytes = ns::AtomicFile::read(path);
  if (!bytes) {
    refuse("readPred:", "cannot read " + path);
    return false;
  }
  return readPredData(*ns::Data::with(*bytes));
}

bool TqPrediBase::readPredData(const ns::Data& data) {
  auto unarchiver = ns::make<TQNXCompatibleUnarchiver>();
  if (!unarchiver->initForReadingWithData(data)) {
    refuse("readPred:", "the data is no archive");
    return false;
  }
  unarchiver->setAllowedClasses(archiveClasses());
  Ref<Object> lists[4];
  try {
    Ref<Object> first = unarchiver->decodeObject();
    auto* root = ns::as<Array>(first.get());
    if (root && unarchiver->isAtEnd()) {
      // One root list of the four lists.
      if (root->count() > 4) {
        refuse("readPred:", "the root list holds more than four lists");
        return false;
      }
      for (std::size_t i = 0; i < root->count(); ++i) lists[i] = root->objectAtIndex(i);
    } else {
      // The older archive: four successive objects.
      lists[0] = first;
      for (std::size_t i = 1; i < 4 && !unarchiver->isAtEnd(); ++i)
        lists[i] = unarchiver->decodeObject();
    }
  } catch (const ns::Exception& e) {
    refuse("readPred:", e.reason());
    return false;
  }
  GenericPredicate* predicates[3];
  for (std::size_t i = 0; i < 3; ++i) {
    predicates[i] = ns::as<GenericPredicate>(lists[i].get());
    if (lists[i] && !predicates[i]) {
      refuse("readPred:", "list " + std::to_string(i + 1) + " is a " + lists[i]->className() +
                              ", not a predicate");
      return false;
    }
  }
  auto* weights = ns::as<Array>(lists[3].get());
  if (lists[3] && !weights) {
    refuse("readPred:", "the weight list is a " + lists[3]->className() + ", not a list");
    return false;
  }
  releasePredLists();
  myPredicateList = predicates[0];
  myFormList = predicates[1];
  myOmbretteList = predicates[2];
  myWeightList = weights;
  return true;
}

Ref<ns::Data> TqPrediBase::predData() const {
  auto root = Array::mutableArray(4);
  for (Object* list :
       {static_cast<Object*>(myPredicateList.get()), static_cast<Object*>(myFormList.get()),
        static_cast<Object*>(myOmbretteList.get()), static_cast<Object*>(myWeightList.get())}) {
    if (!list) break;
    root->addObject(list);
  }
  return ns::Archiver::archivedDataWithRootObject(root.get());
}

void TqPrediBase::writePred(const std::string& path) {
  const Ref<ns::Data> data = predData();
  ns::AtomicFile::write(
      path, std::string_view(reinterpret_cast<const char*>(data->data()), data->length()));
}

void TqPrediBase::predsToPlist() {
  auto addresses = ns::make<TQAddressDictionary>();
  auto forms = ns::Dictionary::mutableDictionary();
  newPlist();
  if (myFormList) plist->setObjectForKey(myFormList->tqToPropertyList().get(), kFormList);
  if (myPredicateList)
    plist->setObjectForKey(
        myPredicateList->tqToPropertyListWithDicts(_dictstruct{addresses.get(), forms.get()}).get(),
        kPredicateList);
  if (myOmbretteList)
    plist->setObjectForKey(myOmbretteList->tqToPropertyList().get(), kOmbretteList);
  if (myWeightList) plist->setObjectForKey(Array::mutableArray().get(), kWeightList);
  plist->setObjectForKey(forms.get(), kReferencedFormList);
}

void TqPrediBase::plistToPreds() {
  auto entry = [this](const char* key) { return plist ? plist->objectForKey(key) : nullptr; };
  myFormList = GenericPredicate::tqNewFromPropertyList(entry(kFormList));
  myPredicateList = GenericPredicate::tqNewFromPropertyList(entry(kPredicateList));
  myOmbretteList = GenericPredicate::tqNewFromPropertyList(entry(kOmbretteList));
  myWeightList = Array::mutableArray();
}

void TqPrediBase::setFormManager(Object* manager) { GenericPredicate::setFormManager(manager); }
