#pragma once
// The child list shared by CompoundPredicate and CompoundForm: an ordered
// list of child predicates (forms, for a compound form) with the collection
// operations, the value access that reads and writes the children, the
// two-pass search below the list and the notation of a list.
//
// setValue and setValueAtTo never put a predicate in twice (an identity scan
// of the list); addValue appends without the scan, for fresh children.
//
// The children sit in a compact store until someone asks for them as an
// array (values, archiving, an edit other than appending); from then on the
// array is the list, the same object at every request.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Predicates/ChildStore.h"
#include "Frameworks/Predicates/GenericPredicate.h"

template <class Base>
class ListValues : public Base {
 public:
  ListValues() = default;
  // A list without children made like the model (GenericPredicate::Alike);
  // a template, so that only the bases that have such a constructor need it.
  template <class Model>
  ListValues(GenericPredicate::Alike alike, const Model& model) : Base(alike, model) {}

  // The list itself (key-value "values"), a mutable array.
  ns::Array* values() const { return &list(); }
  // Appends without a duplicate check; nothing for a missing value.
  void addValue(ns::Object* value);
  // Appends a fresh child (not null), taking over the caller's reference:
  // builders of trees, saving a retain and a release per child.
  void adoptValue(ns::Ref<GenericPredicate> child) {
    if (myList_)
      myList_->addObject(child.get());
    else
      myStore_.adopt(std::move(child));
  }
  // Room for that many children, for builders that know how many come.
  void reserveValues(std::size_t count) {
    if (myList_)
      myList_->reserve(count);
    else
      myStore_.reserve(count);
  }

  ns::Ref<StringConverter> makeStringWithDelimitersAndIndent(StringConverter* text,
                                                             const PredicateDelimiter* delimiters,
                                                             std::int32_t indent) const {
    return this->makeStringInto(text, delimiters, indent);
  }

  ns::Ref<ns::Dictionary> tqToPropertyList() const override;
  void tqInfoToPropertyListWithDicts(ns::Dictionary* entry,
                                     const _dictstruct& dicts) const override;
  void tqInitFromPropertyList(const ns::Dictionary* entry) override;

  std::uint64_t count() const override;
  std::uint64_t indexOfValue(const ns::Object* value) const override;
  // A predicate is appended unless already a child; a mutable list is taken
  // element by element, skipping what is not a predicate; else nothing.
  void setValue(ns::Object* value) override;
  // Inserted at the smaller of the index and the count; nothing (answering
  // nothing) for a missing value or one that is already a child.
  GenericPredicate* setValueAtTo(std::uint64_t index, ns::Object* value) override;
  // Every occurrence is taken out; the value is answered either way.
  ns::Ref<ns::Object> removeValue(ns::Object* value) override;
  // Every occurrence is taken out and released; nothing when not a child.
  GenericPredicate* deleteValue(ns::Object* value) override;
  // The first occurrence of the old value is replaced; the old value is
  // answered, or nothing when it is not a child or either is missing.
  ns::Ref<ns::Object> replaceValueWith(ns::Object* oldValue, ns::Object* newValue) override;

  ns::Object* getValue() const override;
  ns::Object* getValueAt(std::uint32_t index) const override;
  bool hasPredicateAt(std::uint32_t index) const override;

  // The child at the index receives the matching own-value setter.
  GenericPredicate* setStringValueAtTo(std::uint32_t index, const char* value) override;
  GenericPredicate* setIntValueAtTo(std::uint32_t index, std::int32_t value) override;
  GenericPredicate* setFloatValueAtTo(std::uint32_t index, float value) override;
  GenericPredicate* setDoubleValueAtTo(std::uint32_t index, double value) override;
  GenericPredicate* setFractValueAtTo(std::uint32_t index, _Fract value) override;
  GenericPredicate* setBoolValueAtTo(std::uint32_t index, bool value) override;

  // The child's own-value getters, or nothing, "NIL", 0, false.
  ns::Object* getStringValueAt(std::uint32_t index) const override;
  std::string stringValueAt(std::uint32_t index) const override;
  std::int32_t intValueAt(std::uint32_t index) const override;
  float floatValueAt(std::uint32_t index) const override;
  double doubleValueAt(std::uint32_t index) const override;
  _Fract fractValueAt(std::uint32_t index) const override;
  bool boolValueAt(std::uint32_t index) const override;

 protected:
  // The child at the index when it is a predicate.
  GenericPredicate* childAt(std::uint64_t index) const;
  std::size_t childCount() const { return myList_ ? myList_->count() : myStore_.size(); }
  // The children as they are now, a copy.
  std::vector<ns::Ref<ns::Object>> children() const;
  // The children as the array, made from the store the first time.
  ns::Array& list() const;
  // Takes the elements of the list as the children (readers), or none.
  void setChildren(const ns::Array* list);
  void copyInto(GenericPredicate& copy) const override;
  GenericPredicate* searchFirst(PredicateSearch& search, std::int32_t levels) const override;
  void searchAll(PredicateSearch& search, std::int32_t levels) const override;
  void writeNotation(std::string& out, const PredicateDelimiter& delimiters, std::int32_t indent,
                     bool honourSwitches) const override;

  // What the destructor does, for CompoundPredicate::endUnshared.
  void releaseChildren() noexcept {
    std::destroy_at(&myStore_);
    std::destroy_at(&myList_);
  }

 private:
  // The object at the index, or null past the end.
  ns::Object* itemAt(std::uint64_t index) const;
  // Shares of the objects at(0) ... at(count - 1) become the children.
  template <class At>
  void refill(std::size_t count, At at);
  void appendUnique(GenericPredicate& child);

  // Null until list() makes it; the store is empty from then on.
  mutable ns::Ref<ns::Array> myList_;
  mutable ChildStore myStore_;
  template <class Set>
  GenericPredicate* setChild(std::uint32_t index, Set set);
};

extern template class ListValues<GenericPredicate>;
