#pragma once
// The value access shared by SimplePredicate and SimpleForm: one value (a
// text, a number or a TqFract; initially the empty text) at index 0, read
// through the value extensions, changed only when the form permits value
// changes, and unreadable while the type is "EMPTY"; and the notation of a
// single value.

#include <cstdint>
#include <string>

#include "Frameworks/Predicates/GenericPredicate.h"

template <class Base>
class SingleValue : public Base {
 public:
  SingleValue();
  // Made like the model (GenericPredicate::Alike), holding a share of the
  // value; a template, so that only the bases that have such a constructor
  // need it.
  template <class Model>
  SingleValue(GenericPredicate::Alike alike, const Model& model, ns::Ref<ns::Object> value)
      : Base(alike, model), myValue_(std::move(value)) {}

  // The value object itself, readable or not.
  ns::Object* value() const { return myValue_.get(); }

  // makeString:withDelimiters:andIndent:, the fixed field set.
  ns::Ref<StringConverter> makeStringWithDelimitersAndIndent(StringConverter* text,
                                                             const PredicateDelimiter* delimiters,
                                                             std::int32_t indent) const {
    return this->makeStringInto(text, delimiters, indent);
  }

  ns::Ref<ns::Dictionary> tqToPropertyList() const override;
  void tqInfoToPropertyListWithDicts(ns::Dictionary* entry,
                                     const _dictstruct& dicts) const override;
  void tqInitFromPropertyList(const ns::Dictionary* entry) override;

  bool hasPredicateAt(std::uint32_t index) const override;
  std::uint64_t count() const override;
  std::uint64_t indexOfValue(const ns::Object* value) const override;

  // At index 0 only: setValueAtTo takes a copy of any object.
  GenericPredicate* setValueAtTo(std::uint64_t index, ns::Object* value) override;
  GenericPredicate* setStringValueAtTo(std::uint32_t index, const char* value) override;
  GenericPredicate* setIntValueAtTo(std::uint32_t index, std::int32_t value) override;
  GenericPredicate* setFloatValueAtTo(std::uint32_t index, float value) override;
  GenericPredicate* setDoubleValueAtTo(std::uint32_t index, double value) override;
  GenericPredicate* setFractValueAtTo(std::uint32_t index, _Fract value) override;
  GenericPredicate* setBoolValueAtTo(std::uint32_t index, bool value) override;

  // The value object when readable; "NIL", 0, false or the zero fraction
  // when not.
  ns::Object* getStringValueAt(std::uint32_t index) const override;
  std::string stringValueAt(std::uint32_t index) const override;
  std::int32_t intValueAt(std::uint32_t index) const override;
  float floatValueAt(std::uint32_t index) const override;
  double doubleValueAt(std::uint32_t index) const override;
  _Fract fractValueAt(std::uint32_t index) const override;
  bool boolValueAt(std::uint32_t index) const override;

 protected:
  bool isReadable(std::uint32_t index) const;
  // Sent after a typed setter changed the value, with the new value's kind
  // ("STRING", "INTEGER", "FLOATING", "BOOLEAN", "FRACTION").
  virtual void valueSetAsKind(const char* kind) {}
  void copyInto(GenericPredicate& copy) const override;
  void writeNotation(std::string& out, const PredicateDelimiter& delimiters, std::int32_t indent,
                     bool honourSwitches) const override;

  // Released by SimplePredicate::endUnshared too.
  ns::Ref<ns::Object> myValue_;

 private:
  GenericPredicate* setTyped(std::uint32_t index, ns::Ref<ns::Object> value, const char* kind);
};

extern template class SingleValue<GenericPredicate>;
