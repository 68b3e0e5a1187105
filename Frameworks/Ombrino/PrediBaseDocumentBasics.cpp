#include "Frameworks/Ombrino/PrediBaseDocumentBasics.h"

#include "Frameworks/Ombrino/DistributorProtocols.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Unarchiver.h"

using ns::Object;
using ns::Ref;
using Self = PrediBaseDocumentBasics;

NS_REGISTER_CLASS_WITH(PrediBaseDocumentBasics, TQActivationSubDocument, 0, [](ns::Class& c) {
  c.addProtocol("PrediBase");
  c.addProtocol("TQFileWrapperCoder");
  NS_OPERATION(c, "distributor", &Self::distributor);
  NS_OPERATION(c, "customObjectForKey:", &Self::customObjectForKey);
  NS_OPERATION(c, "setCustomObject:forKey:", &Self::setCustomObjectForKey);
  NS_OPERATION(c, "removeCustomObjectForKey:", &Self::removeCustomObjectForKey);
  NS_OPERATION(c, "predicateForKey:", &Self::predicateForKey);
  NS_OPERATION(c, "setPredicate:forKey:", &Self::setPredicateForKey);
  NS_OPERATION(c, "removePredicateForKey:", &Self::removePredicateForKey);
  NS_OPERATION(c, "weightForKey:", &Self::weightForKey);
  NS_OPERATION(c, "setWeight:forKey:", &Self::setWeightForKey);
  NS_OPERATION(c, "removeWeightForKey:", &Self::removeWeightForKey);
  NS_OPERATION(c, "weightList", &Self::weightList);
  NS_OPERATION(c, "selected", &Self::selected);
  NS_OPERATION(c, "setSelectedObject:", &Self::setSelectedObject);
  NS_OPERATION(c, "setPersistDict:", &Self::setPersistDict);
  NS_OPERATION(c, "persistDict", &Self::persistDict);
  NS_OPERATION(c, "tmpDict", &Self::tmpDict);
  NS_CLASS_OPERATION(c, "toOneRelationshipKeys", &Self::toOneRelationshipKeys);
})

namespace {
constexpr const char* kPredicates = "Predicates";
constexpr const char* kWeights = "Weights";
constexpr const char* kCustomObjects = "CustomObjects";

bool isPrediBaseType(const std::string& type) { return type.rfind("PrediBase", 0) == 0; }

DistributorProtocol* asDistributor(Object* o) { return dynamic_cast<DistributorProtocol*>(o); }

void alertFor(const ns::Exception& e) { ns::runAlertPanel(e.name(), e.reason(), {""}); }
}  // namespace

PrediBaseDocumentBasics::PrediBaseDocumentBasics() {
  persistDict_->setFileWrapperCoder(this);
  persistDict_->setAllowedClasses(predicateBaseClasses());
}

std::vector<const ns::Class*> PrediBaseDocumentBasics::predicateBaseClasses() {
  std::vector<const ns::Class*> classes = ns::Unarchiver::valueClasses();
  for (const char* name : {"StringConverter",     "TqFract",
                           "OrderedList",         "GenericPredicate",
                           "SimplePredicate",     "CompoundPredicate",
                           "GenericForm",         "SimpleForm",
                           "CompoundForm",        "Weight",
                           "MatrixEvent",         "MathMatrix",
                           "SumMatrix",           "ProductMatrix",
                           "ScaleMatrix",         "PowerMatrix",
                           "InverseMatrix",       "AdjointMatrix",
                           "TaylorMatrix",        "UndressMatrix",
                           "StripMatrix",         "AffineDifferenceMatrix",
                           "UnaryMatrixOperator", "BinaryMatrixOperator"})
    if (const ns::Class* c = ns::Class::named(name)) classes.push_back(c);
  return classes;
}

void PrediBaseDocumentBasics::setPersistDict(Object* dictionary) {
  auto* d = ns::as<TQFileDictionary>(dictionary);
  if (!d)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "PredibaseDocumentBasics setPersistDict: newDict is not kindOfClass "
                         "TQFileDictionary");
  persistDict_ = d;
}

TQFileDictionary* PrediBaseDocumentBasics::persistDictDictWithKeyCreate(std::string_view key,
                                                                        bool create) {
  Object* entry = persistDict_->objectForKey(key);
  if (auto* d = ns::as<TQFileDictionary>(entry)) return d;
  // An entry of another kind is unusable as a sub-dictionary: answer nothing.
  if (entry || !create) return nullptr;
  auto fresh = ns::make<TQFileDictionary>();
  fresh->setFileWrapperCoder(this);
  fresh->setAllowedClasses(predicateBaseClasses());
  persistDict_->setObjectForKey(fresh.get(), key);
  return fresh.get();
}

ns::Dictionary* PrediBaseDocumentBasics::tmpDictDictWithKeyCreate(std::string_view key,
                                                                  bool create) {
  Object* entry = tmpDict_->objectForKey(key);
  if (auto* d = ns::as<ns::Dictionary>(entry)) return d;
  if (entry || !create) return nullptr;
  auto fresh = ns::Dictionary::mutableDictionary();
  tmpDict_->setObjectForKey(fresh.get(), key);
  return fresh.get();
}

TQFileDictionary* PrediBaseDocumentBasics::predicateDictionary() {
  return persistDictDictWithKeyCreate(kPredicates, true);
}
TQFileDictionary* PrediBaseDocumentBasics::weightDictionary() {
  return persistDictDictWithKeyCreate(kWeights, true);
}
ns::Dictionary* PrediBaseDocumentBasics::customObjectDictionary() {
  return tmpDictDictWithKeyCreate(kCustomObjects, true);
}

ns::Array* PrediBaseDocumentBasics::toOneRelationshipKeys() {
  static Ref<ns::Array> keys = [] {
    auto a = ns::Array::mutableArray();
    for (const char* k : {"persistDict", "tmpDict", "selected"}) a->addObject(ns::String::with(k));
    return a;
  }();
  return keys.get();
}

Object* PrediBaseDocumentBasics::distributor() { return ns::Application::shared().delegate(); }

Object* PrediBaseDocumentBasics::customObjectForKey(std::string_view key) {
  return customObjectDictionary()->objectForKey(key);
}
void PrediBaseDocumentBasics::setCustomObjectForKey(Object* object, std::string_view key) {
  NS_PARAMETER_ASSERT(object != nullptr);
  customObjectDictionary()->setObjectForKey(object, key);
}
void PrediBaseDocumentBasics::removeCustomObjectForKey(std::string_view key) {
  customObjectDictionary()->removeObjectForKey(ns::String::with(key).get());
}

Object* PrediBaseDocumentBasics::predicateForKey(std::string_view key) {
  TQFileDictionary* d = predicateDictionary();
  return d ? d->objectForKey(key) : nullptr;
}
void PrediBaseDocumentBasics::setPredicateForKey(Object* predicate, std::string_view key) {
  NS_PARAMETER_ASSERT(predicate != nullptr);
  TQFileDictionary* d = predicateDictionary();
  if (!d) return;
  willSetPredicateForKey(predicate, key);
  d->setObjectForKey(predicate, key);
  didSetPredicateForKey(predicate, key);
}
void PrediBaseDocumentBasics::removePredicateForKey(std::string_view key) {
  if (TQFileDictionary* d = predicateDictionary()) d->removeObjectForKey(key);
}

Object* PrediBaseDocumentBasics::weightForKey(std::string_view key) {
  TQFileDictionary* d = weightDictionary();
  return d ? d->objectForKey(key) : nullptr;
}
void PrediBaseDocumentBasics::setWeightForKey(Object* weight, std::string_view key) {
  NS_PARAMETER_ASSERT(weight != nullptr);
  if (TQFileDictionary* d = weightDictionary()) d->setObjectForKey(weight, key);
}
void PrediBaseDocumentBasics::removeWeightForKey(std::string_view key) {
  if (TQFileDictionary* d = weightDictionary()) d->removeObjectForKey(key);
}
Ref<ns::Array> PrediBaseDocumentBasics::weightList() {
  TQFileDictionary* d = weightDictionary();
  return d ? d->allValues() : ns::Array::mutableArray();
}

void PrediBaseDocumentBasics::willSetPredicateForKey(Object*, std::string_view) {}
void PrediBaseDocumentBasics::didSetPredicateForKey(Object*, std::string_view) {}

Ref<ns::FileWrapper> PrediBaseDocumentBasics::fileWrapperRepresentationOfType(const std::string&) {
  return persistDict_->updatedDirectoryWrapper();
}

bool PrediBaseDocumentBasics::loadFileWrapperRepresentationOfType(ns::FileWrapper& wrapper,
                                                                  const std::string&) {
  if (!wrapper.isDirectory()) return false;
  auto fresh = ns::make<TQFileDictionary>();
  fresh->setAllowedClasses(predicateBaseClasses());
  fresh->initWithDirectoryWrapperFileWrapperCoderKeyMapper(
      &wrapper, this, ns::make<TQFileDictionaryKeyMapper>().get());
  persistDict_ = fresh;
  return true;
}

Ref<ns::Data> PrediBaseDocumentBasics::dataRepresentationOfType(const std::string& type) {
  DistributorProtocol* d = asDistributor(distributor());
  ns::Class* archiver = d ? d->archiverForType(type) : nullptr;
  if (!archiver || !isPrediBaseType(type)) return nullptr;
  try {
    Ref<Object> writer = archiver->instantiate();
    auto* a = ns::as<ns::Archiver>(writer.get());
    if (!a) return nullptr;
    a->encodeRootObject(persistDict_->objectDictionary());
    return a->archiverData();
  } catch (const ns::Exception& e) {
    alertFor(e);
    return nullptr;
  }
}

bool PrediBaseDocumentBasics::loadDataRepresentationOfType(const ns::Data& data,
                                                           const std::string& type) {
  DistributorProtocol* d = asDistributor(distributor());
  ns::Class* unarchiver = d ? d->unarchiverForType(type) : nullptr;
  if (!unarchiver || !isPrediBaseType(type)) return false;
  try {
    Ref<Object> reader = unarchiver->instantiate();
    auto* u = ns::as<ns::Unarchiver>(reader.get());
    if (!u || !u->initForReadingWithData(data)) return false;
    u->setAllowedClasses(predicateBaseClasses());
    setPersistDict(u->decodeObject().get());
    return true;
  } catch (const ns::Exception& e) {
    alertFor(e);
    return false;
  }
}

Ref<Object> PrediBaseDocumentBasics::fileDictionaryObjectForFileWrapper(
    TQFileDictionary& dictionary, ns::FileWrapper& wrapper) {
  try {
    return dictionary.TQFileDictionary::fileDictionaryObjectForFileWrapper(dictionary, wrapper);
  } catch (const ns::Exception& e) {
    ns::log::error("unreadable entry " + wrapper.filename() + ": " + e.reason());
    return nullptr;
  }
}

Ref<ns::FileWrapper> PrediBaseDocumentBasics::fileDictionaryFileWrapperForObjectFileKey(
    TQFileDictionary& dictionary, Object* object, const std::string& fileKey) {
  return dictionary.TQFileDictionary::fileDictionaryFileWrapperForObjectFileKey(dictionary, object,
                                                                                fileKey);
}
