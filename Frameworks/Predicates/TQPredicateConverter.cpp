#include "Frameworks/Predicates/TQPredicateConverter.h"

#include <unordered_set>

#include "Frameworks/Ombrino/PrediBaseDocumentBasics.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Unarchiver.h"

using ns::Array;
using ns::Object;
using ns::Ref;
using ns::String;
using Self = TQPredicateConverter;

NS_REGISTER_CLASS_WITH(TQPredicateConverter, ns::Object, 0, [](ns::Class& c) {
  NS_CLASS_OPERATION(c, "predicateConverter", &Self::predicateConverter);
  NS_CLASS_OPERATION(c, "listForPredicate:useNames:", &Self::listForPredicateUseNames);
  NS_CLASS_OPERATION(c, "predicateForList:", &Self::predicateForList);
  NS_CLASS_OPERATION(
      c, "predicateForList:withGivenNameOrNames:", &Self::predicateForListWithGivenNameOrNames);
  NS_OPERATION(c, "textIsOfType", &Self::textIsOfType);
  NS_OPERATION(c, "setTextIsOfType:", &Self::setTextIsOfType);
  NS_OPERATION(c, "listForPredicate:", &Self::listForPredicate);
  NS_OPERATION(c, "putPredicate:toPasteboard:", &Self::putPredicateToPasteboard);
  NS_OPERATION(c, "putString:toPasteboard:", &Self::putStringToPasteboard);
  NS_OPERATION(c,
               "convertArray:toPredicateInPasteboard:", &Self::convertArrayToPredicateInPasteboard);
  NS_OPERATION(c, "convertFromPasteboard:", &Self::convertFromPasteboard);
  NS_OPERATION(c, "putObject:toPasteBoard:", &Self::putObjectToPasteBoard);
  NS_OPERATION(c, "convertObject:", &Self::convertObject);
  NS_OPERATION(c, "convertObject:toPasteBoard:", &Self::convertObjectToPasteBoard);
  NS_OPERATION(c, "convertPasteboard", &Self::convertPasteboard);
})

namespace {

constexpr const char* kPredicateType = "pred";

void fail(const char* why) {
  ns::log::error(std::string("Could not create Predicate for List. ") + why);
}

using Path = std::unordered_set<const Object*>;

// The list form of one predicate; a compound predicate already on the path
// (a list holding itself) has none.
Ref<Array> listFor(Object* object, bool useNames, Path& path) {
  auto list = Array::mutableArray();
  auto* predicate = ns::as<GenericPredicate>(object);
  if (useNames && predicate)
    list->addObject(predicate->name() ? predicate->name() : String::empty());
  if (auto* simple = ns::as<SimplePredicate>(object)) {
    list->addObject(simple->stringValue().get());
    return list;
  }
  auto* compound = ns::as<CompoundPredicate>(object);
  if (!compound) {
    ns::log::error("Unexpected Object, which is not a SimplePredicate or CompoundPredicate.");
    return nullptr;
  }
  if (!path.insert(compound).second) return nullptr;
  for (const auto& child : *compound->values()) {
    Ref<Array> childList = listFor(child.get(), useNames, path);
    if (!childList) return nullptr;
    list->addObject(childList.get());
  }
  path.erase(compound);
  return list;
}

Ref<SimplePredicate> valuePredicate(Object* name, const String* text) {
  auto p = ns::as<SimplePredicate>(SimpleForm::valueForm()->makePredicate());
  p->setName(name);
  p->setStringValue(text);
  return p;
}

}  // namespace

TQPredicateConverter::TQPredicateConverter()
    : textIsOfType_(String::with(TQPropertyListPboardType)) {}

TQPredicateConverter* TQPredicateConverter::predicateConverter() {
  static const Ref<TQPredicateConverter> shared = ns::make<TQPredicateConverter>();
  return shared.get();
}

Ref<Array> TQPredicateConverter::listForPredicateUseNames(Object* predicate, bool useNames) {
  Path path;
  return listFor(predicate, useNames, path);
}

Ref<GenericPredicate> TQPredicateConverter::predicateForList(Object* list) {
  return predicateForListWithGivenNameOrNames(list, nullptr);
}

Ref<GenericPredicate> TQPredicateConverter::predicateForListWithGivenNameOrNames(Object* list,
                                                                                 Object* names) {
  auto* elements = ns::as<Array>(list);
  NS_PARAMETER_ASSERT(elements != nullptr);
  std::size_t next = 0;
  Object* given = names;
  if (!given) {
    if (elements->count() == 0) {
      fail("List has no Name entry");
      return nullptr;
    }
    given = elements->objectAtIndex(next++);
  }
  Object* name = nullptr;
  Object* elementName = nullptr;
  const Array* elementNames = nullptr;
  if (ns::as<String>(given)) {
    name = given;
  } else if (auto* g = ns::as<Array>(given)) {
    if (g->count() < 2) {
      fail("Wrong type of first element.");
      return nullptr;
    }
    name = g->objectAtIndex(0);
    elementName = g->objectAtIndex(1);
    elementNames = g;
  }
  if (!ns::as<String>(name)) {
    fail("Wrong type of first element.");
    return nullptr;
  }
  if (elements->count() - next == 1 && !elementName) {
    if (auto* text = ns::as<String>(elements->objectAtIndex(next)))
      return valuePredicate(name, text);
  }
  auto compound = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  compound->setName(name);
  compound->reserveValues(elements->count() - next);
  std::size_t nextName = 2;
  for (; next < elements->count(); ++next) {
    Object* x = elements->objectAtIndex(next);
    Ref<GenericPredicate> child;
    if (auto* text = ns::as<String>(x)) {
      if (!ns::as<String>(elementName)) {
        fail("Name for Elements is not a String.");
        return nullptr;
      }
      child = valuePredicate(elementName, text);
    } else if (ns::as<Array>(x)) {
      child = predicateForListWithGivenNameOrNames(x, elementName);
      if (!child) return nullptr;
    } else {
      fail("Unexpected element class.");
      return nullptr;
    }
    // Fresh children: appended without the duplicate scan.
    compound->addValue(child.get());
    if (elementNames && nextName < elementNames->count())
      elementName = elementNames->objectAtIndex(nextName++);
  }
  return compound;
}

void TQPredicateConverter::setTextIsOfType(const String* type) {
  NS_PARAMETER_ASSERT(type != nullptr);
  textIsOfType_ = ns::as<String>(type->copy());
}

Ref<Array> TQPredicateConverter::listForPredicate(Object* predicate) const {
  return listForPredicateUseNames(predicate, stdUseNames_);
}

bool TQPredicateConverter::readsPropertyLists() const {
  return textIsOfType_->str() == TQPropertyListPboardType;
}

void TQPredicateConverter::putPredicateToPasteboard(GenericPredicate* predicate,
                                                    ns::Pasteboard* pasteboard) {
  if (!predicate) {
    ns::beep();
    return;
  }
  NS_PARAMETER_ASSERT(pasteboard != nullptr);
  Ref<ns::Data> archive = ns::Archiver::archivedDataWithRootObject(predicate);
  pasteboard->declareTypesOwner({kPredicateType}, this);
  pasteboard->setDataForType(*archive, kPredicateType);
}

void TQPredicateConverter::putStringToPasteboard(const String* text, ns::Pasteboard* pasteboard) {
  NS_PARAMETER_ASSERT(text != nullptr && pasteboard != nullptr);
  pasteboard->declareTypesOwner({ns::StringPboardType}, this);
  pasteboard->setStringForType(text->str(), ns::StringPboardType);
}

void TQPredicateConverter::convertArrayToPredicateInPasteboard(Object* list,
                                                               ns::Pasteboard* pasteboard) {
  putPredicateToPasteboard(predicateForList(list).get(), pasteboard);
}

Ref<Object> TQPredicateConverter::predicateOfPropertyListText(const String& text) const {
  Ref<Object> plist;
  try {
    plist = ns::PropertyList::read(text.str());
  } catch (const ns::Exception& e) {
    ns::log::debug("pasted text is no property list: " + e.reason());
    return nullptr;
  }
  if (!ns::as<Array>(plist.get())) return nullptr;
  return predicateForListWithGivenNameOrNames(plist.get(), stdGivenNameOrNames_.get());
}

Ref<Object> TQPredicateConverter::convertFromPasteboard(ns::Pasteboard* pasteboard) {
  NS_PARAMETER_ASSERT(pasteboard != nullptr);
  auto type = pasteboard->availableTypeFromArray({kPredicateType, ns::StringPboardType});
  if (!type) return nullptr;
  if (*type == kPredicateType) {
    Ref<ns::Data> data = pasteboard->dataForType(kPredicateType);
    if (!data) return nullptr;
    Ref<Object> predicate;
    try {
      predicate = ns::Unarchiver::unarchiveObjectWithData(
          *data, PrediBaseDocumentBasics::predicateBaseClasses());
    } catch (const ns::Exception& e) {
      ns::log::error("unreadable pasted predicate: " + e.reason());
      return nullptr;
    }
    return listForPredicate(predicate.get());
  }
  if (!readsPropertyLists()) return nullptr;
  Ref<String> text = pasteboard->stringForType(ns::StringPboardType);
  return text ? predicateOfPropertyListText(*text) : nullptr;
}

void TQPredicateConverter::putObjectToPasteBoard(Object* object, ns::Pasteboard* pasteboard) {
  if (auto* predicate = ns::as<GenericPredicate>(object)) {
    putPredicateToPasteboard(predicate, pasteboard);
  } else if (ns::as<Array>(object) && readsPropertyLists()) {
    putStringToPasteboard(String::with(object->description()).get(), pasteboard);
  }
}

Ref<Object> TQPredicateConverter::convertObject(Object* object) const {
  if (ns::as<GenericPredicate>(object)) return listForPredicate(object);
  if (ns::as<Array>(object))
    return predicateForListWithGivenNameOrNames(object, stdGivenNameOrNames_.get());
  return nullptr;
}

void TQPredicateConverter::convertObjectToPasteBoard(Object* object, ns::Pasteboard* pasteboard) {
  putObjectToPasteBoard(convertObject(object).get(), pasteboard);
}

bool TQPredicateConverter::convertPasteboard() {
  ns::Pasteboard& general = ns::Pasteboard::general();
  Ref<Object> found = convertFromPasteboard(&general);
  if (!found) return false;
  convertObjectToPasteBoard(found.get(), &general);
  return true;
}
