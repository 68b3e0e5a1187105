#include "Frameworks/Predicates/SingleValue.h"

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/Predicates/TqFract.h"
#include "Frameworks/Predicates/TypeNames.h"
#include "Frameworks/Predicates/ValueExtensions.h"
#include "Frameworks/TQFoundation/StringConverter.h"

template <class Base>
SingleValue<Base>::SingleValue() : myValue_(ns::String::empty()) {}

template <class Base>
bool SingleValue<Base>::isReadable(std::uint32_t index) const {
  if (index != 0 || !myValue_) return false;
  ns::String* type = this->type();
  return !type || type->str() != TypeNames::Empty;
}

template <class Base>
bool SingleValue<Base>::hasPredicateAt(std::uint32_t index) const {
  return isReadable(index);
}

template <class Base>
std::uint64_t SingleValue<Base>::count() const {
  return myValue_ ? 1 : 0;
}

template <class Base>
std::uint64_t SingleValue<Base>::indexOfValue(const ns::Object* value) const {
  return value && value == myValue_.get() ? 0 : ns::NotFound;
}

template <class Base>
GenericPredicate* SingleValue<Base>::setValueAtTo(std::uint64_t index, ns::Object* value) {
  if (index == 0 && this->mayChangeValue()) myValue_ = value ? value->copy() : nullptr;
  return this;
}

template <class Base>
GenericPredicate* SingleValue<Base>::setTyped(std::uint32_t index, ns::Ref<ns::Object> value,
                                              const char* kind) {
  if (index != 0 || !this->mayChangeValue()) return this;
  myValue_ = std::move(value);
  valueSetAsKind(kind);
  return this;
}

template <class Base>
GenericPredicate* SingleValue<Base>::setStringValueAtTo(std::uint32_t index, const char* value) {
  return setTyped(index, ns::String::with(value ? value : ""), TypeNames::String);
}

template <class Base>
GenericPredicate* SingleValue<Base>::setIntValueAtTo(std::uint32_t index, std::int32_t value) {
  return setTyped(index, ns::Number::withInt(value), TypeNames::Integer);
}

template <class Base>
GenericPredicate* SingleValue<Base>::setFloatValueAtTo(std::uint32_t index, float value) {
  return setTyped(index, ns::Number::withFloat(value), TypeNames::Floating);
}

template <class Base>
GenericPredicate* SingleValue<Base>::setDoubleValueAtTo(std::uint32_t index, double value) {
  return setTyped(index, ns::Number::withDouble(value), TypeNames::Floating);
}

template <class Base>
GenericPredicate* SingleValue<Base>::setFractValueAtTo(std::uint32_t index, _Fract value) {
  return setTyped(index, TqFract::withFract(value), TypeNames::Fraction);
}

template <class Base>
GenericPredicate* SingleValue<Base>::setBoolValueAtTo(std::uint32_t index, bool value) {
  return setTyped(index, ns::Number::withBool(value), TypeNames::Boolean);
}

template <class Base>
ns::Object* SingleValue<Base>::getStringValueAt(std::uint32_t index) const {
  return isReadable(index) ? myValue_.get() : nullptr;
}

template <class Base>
std::string SingleValue<Base>::stringValueAt(std::uint32_t index) const {
  return isReadable(index) ? ValueExtensions::textOf(myValue_.get()) : "NIL";
}

template <class Base>
std::int32_t SingleValue<Base>::intValueAt(std::uint32_t index) const {
  return isReadable(index) ? ValueExtensions::intValue(myValue_.get()) : 0;
}

template <class Base>
float SingleValue<Base>::floatValueAt(std::uint32_t index) const {
  return isReadable(index) ? ValueExtensions::floatValue(myValue_.get()) : 0;
}

template <class Base>
double SingleValue<Base>::doubleValueAt(std::uint32_t index) const {
  return isReadable(index) ? ValueExtensions::doubleValue(myValue_.get()) : 0;
}

template <class Base>
_Fract SingleValue<Base>::fractValueAt(std::uint32_t index) const {
  return isReadable(index) ? ValueExtensions::fractValue(myValue_.get()) : _Fract{0, 0, false};
}

template <class Base>
bool SingleValue<Base>::boolValueAt(std::uint32_t index) const {
  return isReadable(index) && ValueExtensions::boolValue(myValue_.get());
}

template <class Base>
void SingleValue<Base>::copyInto(GenericPredicate& copy) const {
  Base::copyInto(copy);
  static_cast<SingleValue&>(copy).myValue_ = myValue_ ? myValue_->copy() : nullptr;
}

template <class Base>
void SingleValue<Base>::writeNotation(std::string& out, const PredicateDelimiter& delimiters,
                                      std::int32_t indent, bool honourSwitches) const {
  this->writeOpening(out, delimiters, indent, honourSwitches);
  if (honourSwitches) {
    this->writeNameAndFormFields(out, delimiters);
    if (delimiters.hasValue()) this->writeField(out, delimiters, stringValueAt(0));
  } else {
    this->writeField(out, delimiters, this->name()->str());
    out += delimiters.fieldDelimiter();
    this->writeField(out, delimiters, stringValueAt(0));
  }
  out += delimiters.end();
}

template class SingleValue<GenericPredicate>;
template class SingleValue<GenericForm>;
