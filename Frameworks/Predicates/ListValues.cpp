#include "Frameworks/Predicates/ListValues.h"

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/Predicates/PredicateSearch.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/ScopeExit.h"

template <class Base>
ns::Object* ListValues<Base>::itemAt(std::uint64_t index) const {
  if (myList_) return myList_->objectAt(index);
  return index < myStore_.size() ? myStore_.at(index) : nullptr;
}

template <class Base>
GenericPredicate* ListValues<Base>::childAt(std::uint64_t index) const {
  return ns::as<GenericPredicate>(itemAt(index));
}

template <class Base>
std::vector<ns::Ref<ns::Object>> ListValues<Base>::children() const {
  if (myList_) return myList_->items();
  std::vector<ns::Ref<ns::Object>> items;
  items.reserve(myStore_.size());
  for (std::size_t i = 0; i < myStore_.size(); ++i) items.emplace_back(myStore_.at(i));
  return items;
}

template <class Base>
ns::Array& ListValues<Base>::list() const {
  if (!myList_) myList_ = ns::make<ns::Array>(myStore_.take(), true);
  return *myList_;
}

template <class Base>
template <class At>
void ListValues<Base>::refill(std::size_t count, At at) {
  myStore_.clear();
  myList_ = nullptr;
  myStore_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) myStore_.push(at(i));
}

template <class Base>
void ListValues<Base>::setChildren(const ns::Array* list) {
  const ns::Ref<const ns::Array> kept(list);  // the list may be this one's own
  refill(list ? list->count() : 0, [list](std::size_t i) { return list->objectAtIndex(i); });
}

// Collection.

template <class Base>
void ListValues<Base>::addValue(ns::Object* value) {
  if (!value) return;
  if (myList_)
    myList_->addObject(value);
  else
    myStore_.push(value);
}

template <class Base>
std::uint64_t ListValues<Base>::count() const {
  return childCount();
}

template <class Base>
std::uint64_t ListValues<Base>::indexOfValue(const ns::Object* value) const {
  if (myList_) return myList_->indexOfObject(value);
  if (!value) return ns::NotFound;
  for (std::size_t i = 0; i < myStore_.size(); ++i)
    if (ns::isEqual(myStore_.at(i), value)) return i;
  return ns::NotFound;
}

template <class Base>
void ListValues<Base>::appendUnique(GenericPredicate& child) {
  for (std::size_t i = 0, n = childCount(); i < n; ++i)
    if (itemAt(i) == &child) return;
  addValue(&child);
}

template <class Base>
void ListValues<Base>::setValue(ns::Object* value) {
  if (auto* predicate = ns::as<GenericPredicate>(value)) {
    appendUnique(*predicate);
    return;
  }
  auto* list = ns::as<ns::Array>(value);
  if (!list || !list->isMutable()) return;
  // Taken as a copy: the list may be this predicate's own.
  const std::vector<ns::Ref<ns::Object>> items = list->items();
  for (const auto& item : items)
    if (auto* predicate = ns::as<GenericPredicate>(item.get())) appendUnique(*predicate);
}

template <class Base>
GenericPredicate* ListValues<Base>::setValueAtTo(std::uint64_t index, ns::Object* value) {
  if (!value || list().indexOfObjectIdenticalTo(value) != ns::NotFound) return nullptr;
  myList_->insertObjectAtIndex(value, std::min<std::uint64_t>(index, myList_->count()));
  return this;
}

template <class Base>
ns::Ref<ns::Object> ListValues<Base>::removeValue(ns::Object* value) {
  ns::Ref<ns::Object> kept(value);
  ns::Array& children = list();
  for (std::size_t i = children.count(); i-- > 0;)
    if (ns::isEqual(children.objectAtIndex(i), value)) children.removeObjectAtIndex(i);
  return kept;
}

template <class Base>
GenericPredicate* ListValues<Base>::deleteValue(ns::Object* value) {
  if (!value || indexOfValue(value) == ns::NotFound) return nullptr;
  removeValue(value);
  return this;
}

template <class Base>
ns::Ref<ns::Object> ListValues<Base>::replaceValueWith(ns::Object* oldValue, ns::Object* newValue) {
  if (!oldValue || !newValue) return nullptr;
  const std::uint64_t index = indexOfValue(oldValue);
  if (index == ns::NotFound) return nullptr;
  ns::Ref<ns::Object> kept(oldValue);
  list().replaceObjectAtIndexWithObject(index, newValue);
  return kept;
}

template <class Base>
ns::Object* ListValues<Base>::getValue() const {
  return itemAt(0);
}

template <class Base>
ns::Object* ListValues<Base>::getValueAt(std::uint32_t index) const {
  return itemAt(index);
}

template <class Base>
bool ListValues<Base>::hasPredicateAt(std::uint32_t index) const {
  return index < childCount();
}

// Values of the children.

template <class Base>
template <class Set>
GenericPredicate* ListValues<Base>::setChild(std::uint32_t index, Set set) {
  if (GenericPredicate* child = childAt(index)) set(*child);
  return this;
}

template <class Base>
GenericPredicate* ListValues<Base>::setStringValueAtTo(std::uint32_t index, const char* value) {
  return setChild(index, [&](GenericPredicate& child) {
    ns::Ref<ns::String> text = ns::String::tqStringWithCString(value);
    child.setStringValue(text ? text.get() : ns::String::empty());
  });
}

template <class Base>
GenericPredicate* ListValues<Base>::setIntValueAtTo(std::uint32_t index, std::int32_t value) {
  return setChild(index, [&](GenericPredicate& child) { child.setIntValue(value); });
}

template <class Base>
GenericPredicate* ListValues<Base>::setFloatValueAtTo(std::uint32_t index, float value) {
  return setChild(index, [&](GenericPredicate& child) { child.setFloatValue(value); });
}

template <class Base>
GenericPredicate* ListValues<Base>::setDoubleValueAtTo(std::uint32_t index, double value) {
  return setChild(index, [&](GenericPredicate& child) { child.setDoubleValue(value); });
}

template <class Base>
GenericPredicate* ListValues<Base>::setFractValueAtTo(std::uint32_t index, _Fract value) {
  return setChild(index, [&](GenericPredicate& child) { child.setFractValue(value); });
}

template <class Base>
GenericPredicate* ListValues<Base>::setBoolValueAtTo(std::uint32_t index, bool value) {
  return setChild(index, [&](GenericPredicate& child) { child.setBoolValue(value); });
}

template <class Base>
ns::Object* ListValues<Base>::getStringValueAt(std::uint32_t index) const {
  GenericPredicate* child = childAt(index);
  return child ? child->getStringValue() : nullptr;
}

template <class Base>
std::string ListValues<Base>::stringValueAt(std::uint32_t index) const {
  GenericPredicate* child = childAt(index);
  return child ? child->stringValue()->str() : "NIL";
}

template <class Base>
std::int32_t ListValues<Base>::intValueAt(std::uint32_t index) const {
  GenericPredicate* child = childAt(index);
  return child ? child->intValue() : 0;
}

template <class Base>
float ListValues<Base>::floatValueAt(std::uint32_t index) const {
  GenericPredicate* child = childAt(index);
  return child ? child->floatValue() : 0;
}

template <class Base>
double ListValues<Base>::doubleValueAt(std::uint32_t index) const {
  GenericPredicate* child = childAt(index);
  return child ? child->doubleValue() : 0;
}

template <class Base>
_Fract ListValues<Base>::fractValueAt(std::uint32_t index) const {
  GenericPredicate* child = childAt(index);
  return child ? child->fractValue() : _Fract{0, 0, false};
}

template <class Base>
bool ListValues<Base>::boolValueAt(std::uint32_t index) const {
  GenericPredicate* child = childAt(index);
  return child && child->boolValue();
}

// Search: the direct children first, then each child's subtree in order.
// The count is re-read at every step. A child without a value (a simple
// predicate, an empty list) has nothing below it, so a list of such children
// (a note) is not descended into, and not recorded in the run. Finding all
// with an own test reads each list once, searching below each child as it
// comes (the search keeps the answer's order); any other test reads it twice.

template <class Base>
GenericPredicate* ListValues<Base>::searchFirst(PredicateSearch& search,
                                                std::int32_t levels) const {
  if (!search.argument() || levels == 0) return nullptr;
  bool deeper = false;
  for (std::uint64_t i = 0; i < childCount(); ++i) {
    GenericPredicate* child = childAt(i);
    if (!child) continue;
    if (search.matches(*child)) return child;
    deeper = deeper || child->getValue();
  }
  if (!deeper || !search.enter(*this, levels)) return nullptr;
  const std::int32_t next = PredicateSearch::below(levels);
  for (std::uint64_t i = 0; i < childCount(); ++i) {
    if (GenericPredicate* child = childAt(i))
      if (GenericPredicate* found = child->searchFirst(search, next)) return found;
  }
  return nullptr;
}

template <class Base>
void ListValues<Base>::searchAll(PredicateSearch& search, std::int32_t levels) const {
  if (!search.argument() || levels == 0) return;
  const std::int32_t next = PredicateSearch::below(levels);
  // The list is recorded before the first child that has something below it
  // is searched, in either walk, so both search the same subtrees.
  PredicateSearch::Children found(search);
  enum { Unasked, Entered, Refused } entry = Unasked;
  const auto below = [&](const GenericPredicate& child) {
    if (entry == Unasked) entry = search.enter(*this, levels) ? Entered : Refused;
    if (entry == Entered) found.searchBelow(child, next);
  };
  const bool inOrder = search.walksInOrder();
  bool deeper = false;
  for (std::uint64_t i = 0; i < childCount(); ++i) {
    GenericPredicate* child = childAt(i);
    if (!child) continue;
    if (search.matches(*child)) found.add(*child);
    if (!child->getValue()) continue;
    if (inOrder)
      below(*child);
    else
      deeper = true;
  }
  found.close();
  if (!deeper) return;
  for (std::uint64_t i = 0; i < childCount(); ++i)
    if (GenericPredicate* child = childAt(i)) below(*child);
}

// Copy and notation.

template <class Base>
void ListValues<Base>::copyInto(GenericPredicate& copy) const {
  Base::copyInto(copy);
  static_cast<ListValues&>(copy).refill(childCount(), [this](std::size_t i) { return itemAt(i); });
}

template <class Base>
void ListValues<Base>::writeNotation(std::string& out, const PredicateDelimiter& delimiters,
                                     std::int32_t indent, bool honourSwitches) const {
  this->myWriting_ = true;
  const auto written = ns::scopeExit([this] { this->myWriting_ = false; });
  this->writeOpening(out, delimiters, indent, honourSwitches);
  if (!honourSwitches || delimiters.hasName()) {
    this->writeField(out, delimiters, this->name()->str());
    out += delimiters.fieldDelimiter();
  }
  if (honourSwitches && delimiters.hasForm()) {
    this->writeField(out, delimiters, this->formNameText());
    out += delimiters.fieldDelimiter();
  }
  bool first = true;
  for (std::uint64_t i = 0; i < childCount(); ++i) {
    GenericPredicate* child = childAt(i);
    if (!child || child->myWriting_) continue;  // a list inside itself is written once
    if (!first) out += delimiters.fieldDelimiter();
    first = false;
    child->writeNotation(out, delimiters, this->childIndent(indent), honourSwitches);
  }
  out += delimiters.end();
}

template class ListValues<GenericPredicate>;
template class ListValues<GenericForm>;
