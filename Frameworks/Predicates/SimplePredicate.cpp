#include "Frameworks/Predicates/SimplePredicate.h"

#include <array>

#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/Predicates/TqFract.h"
#include "Frameworks/Predicates/TypeChangeTable.h"
#include "Frameworks/Predicates/TypeNames.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"

NS_REGISTER_CLASS_WITH(SimplePredicate, GenericPredicate, 2, [](ns::Class& c) {
  NS_OPERATION(c, "myValue", &SimplePredicate::value);
  NS_OPERATION(c, "value", &SimplePredicate::value);
  NS_OPERATION(c, "makeString:withDelimiters:andIndent:",
               &SimplePredicate::makeStringWithDelimitersAndIndent);
})

namespace {

using enum TypeChange;
constexpr std::array<TypeRule, 4> kRules{{
    {TypeNames::Integer, true, Become},
    {TypeNames::Floating, true, Become},
    {TypeNames::Boolean, true, Become},
    {TypeNames::String, true, Become},
}};
constexpr TypeChangeTable kTable{kRules};

}  // namespace

SimplePredicate::SimplePredicate() {
  setEndTag(endTagValue);
  takeEmptyName();
}

ns::String* SimplePredicate::typeName() const {
  const ns::Object* v = value();
  if (ns::as<ns::String>(v)) return TypeNames::text(TypeNames::String);
  if (ns::as<ns::Number>(v)) return TypeNames::text(TypeNames::Floating);
  if (ns::as<TqFract>(v)) return TypeNames::text(TypeNames::Fraction);
  return TypeNames::text(TypeNames::Error);
}

bool SimplePredicate::canChangeTypeString(const char* type) const {
  return kTable.canChange(typeName()->str(), type);
}

GenericPredicate* SimplePredicate::changeTypeString(const char* type) {
  if (kTable.change(typeName()->str(), type) != Become) return this;
  const std::string_view name = type;
  if (name == TypeNames::Integer)
    setIntValue(intValue());
  else if (name == TypeNames::Floating)
    setFloatValue(floatValue());
  else if (name == TypeNames::Boolean)
    setBoolValue(boolValue());
  else
    setStringValue(stringValue().get());
  return this;
}

ns::Array* SimplePredicate::attributeKeys() const {
  static ns::Array* keys = makeKeyList({"name", "type", "myValue"});
  return keys;
}

void SimplePredicate::encodeWithCoder(ns::Coder& coder) const {
  GenericPredicate::encodeWithCoder(coder);
  coder.encodeObject(myValue_.get());
}

ns::Ref<ns::Object> SimplePredicate::initWithCoder(ns::Coder& coder) {
  GenericPredicate::initWithCoder(coder);
  myValue_ = coder.versionForClassName("SimplePredicate") >= 2
                 ? coder.decodeObject()
                 : StringConverter::readNSStringWithCoder(coder);
  return ns::Ref<ns::Object>(this);
}
