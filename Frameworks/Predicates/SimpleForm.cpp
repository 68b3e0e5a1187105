#include "Frameworks/Predicates/SimpleForm.h"

#include <array>

#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Frameworks/Predicates/TypeNames.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"

NS_REGISTER_CLASS_WITH(SimpleForm, GenericForm, 2, [](ns::Class& c) {
  NS_OPERATION(c, "myValue", &SimpleForm::value);
  NS_OPERATION(c, "value", &SimpleForm::value);
  NS_OPERATION(
      c, "makeString:withDelimiters:andIndent:", &SimpleForm::makeStringWithDelimitersAndIndent);
  NS_CLASS_OPERATION(c, "valueForm", &SimpleForm::valueForm);
})

namespace {

using enum TypeChange;
constexpr std::array<TypeRule, 9> kRules{{
    {TypeNames::Empty, true, Become},
    {TypeNames::Predicate, true, Refuse},
    {TypeNames::Integer, true, Become},
    {TypeNames::Floating, true, Become},
    {TypeNames::Boolean, true, Become},
    {TypeNames::String, true, Become},
    {TypeNames::Product, true, Refuse},
    {TypeNames::Coproduct, true, Refuse},
    {TypeNames::Subset, true, Refuse},
}};
constexpr TypeChangeTable kTable{kRules};

}  // namespace

SimpleForm* SimpleForm::valueForm() {
  static SimpleForm* shared = [] {
    auto* form = ns::make<SimpleForm>().leak();  // lives for the whole run
    form->setNameString("ValueForm");
    form->setLocked(true);
    return form;
  }();
  return shared;
}

ns::Ref<GenericPredicate> SimpleForm::makePredicate() {
  auto predicate = ns::make<SimplePredicate>();
  predicate->setNameAndForm0(name(), this);
  // The default value as a C text; a text without a zero byte already is
  // one, and being immutable it is shared rather than written and read back.
  auto* text = ns::as<ns::String>(value());
  if (text && isReadable(0) && text->str().find('\0') == std::string::npos)
    predicate->setValueAtTo(0, text);
  else
    predicate->setStringValue(stringValue().get());
  return predicate;
}

bool SimpleForm::canChangeTypeString(const char* type) const {
  return canChangeTypeStringBy(kTable, type);
}

GenericPredicate* SimpleForm::changeTypeString(const char* type) {
  return changeTypeStringBy(kTable, type);
}

const char* SimpleForm::inspectorNibFile() const { return "SimpleFormInspector.nib"; }

void SimpleForm::encodeWithCoder(ns::Coder& coder) const {
  GenericForm::encodeWithCoder(coder);
  coder.encodeObject(myValue_.get());
}

ns::Ref<ns::Object> SimpleForm::initWithCoder(ns::Coder& coder) {
  GenericForm::initWithCoder(coder);
  // Older archives end with the form part: such a form has no value.
  myValue_ = coder.versionForClassName("SimpleForm") >= 2 ? coder.decodeObject() : nullptr;
  return ns::Ref<ns::Object>(this);
}
