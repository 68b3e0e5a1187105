#include "Frameworks/Predicates/CompoundForm.h"

#include <array>

#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/Predicates/TypeNames.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/ScopeExit.h"

NS_REGISTER_CLASS_WITH(CompoundForm, GenericForm, 2, [](ns::Class& c) {
  NS_OPERATION(c, "values", &CompoundForm::values);
  NS_OPERATION(c, "addValue:", &CompoundForm::addValue);
  NS_OPERATION(
      c, "makeString:withDelimiters:andIndent:", &CompoundForm::makeStringWithDelimitersAndIndent);
  NS_OPERATION(c, "setRoleOfIndex:to:", &CompoundForm::setRoleOfIndexTo);
  NS_OPERATION(c, "roleAtIndex:", &CompoundForm::roleAtIndex);
  NS_CLASS_OPERATION(c, "listForm", &CompoundForm::listForm);
  NS_CLASS_OPERATION(c, "roleWithoutFather", &CompoundForm::roleWithoutFather);
})

namespace {

using enum TypeChange;
constexpr std::array<TypeRule, 12> kRules{{
    {TypeNames::Generic, false, Keep},
    {TypeNames::Empty, true, Keep},
    {TypeNames::Predicate, true, Keep},
    {TypeNames::Integer, true, Keep},
    {TypeNames::Floating, true, Keep},
    {TypeNames::Boolean, true, Keep},
    {TypeNames::String, true, Keep},
    {TypeNames::Musical, true, Keep},
    {TypeNames::List, true, Become},
    {TypeNames::Product, true, Become},
    {TypeNames::Coproduct, true, Become},
    {TypeNames::Subset, false, Become},
}};
constexpr TypeChangeTable kTable{kRules};

bool typeIsOneOf(const ns::String* type, std::initializer_list<std::string_view> names) {
  if (!type) return false;
  for (std::string_view name : names)
    if (type->str() == name) return true;
  return false;
}

}  // namespace

CompoundForm::CompoundForm() : roles_(ns::Dictionary::mutableDictionary()) {
  setType0(TypeNames::text(TypeNames::List));
}

CompoundForm* CompoundForm::listForm() {
  static CompoundForm* shared = [] {
    auto* form = ns::make<CompoundForm>().leak();  // lives for the whole run
    form->setNameString("ListForm");
    form->setAllowsToChangeType(false);
    form->setLocked(true);
    return form;
  }();
  return shared;
}

ns::String* CompoundForm::roleWithoutFather() { return ns::String::empty(); }

// Roles.

void CompoundForm::setRoleOfIndexTo(std::int32_t index, ns::String* role) {
  if (!role) return;
  if (!roles_) roles_ = ns::Dictionary::mutableDictionary();
  roles_->setObjectForKey(role, ns::Number::withInt(index).get());
}

ns::Ref<ns::String> CompoundForm::roleAtIndex(std::int32_t index) const {
  if (roles_) {
    const ns::Ref<ns::Number> key = ns::Number::withInt(index);
    if (auto* role = ns::as<ns::String>(roles_->objectForKey(key.get())))
      return ns::Ref<ns::String>(role);
  }
  return ns::String::with(ns::format("%d", index + 1));
}

// Making predicates.

ns::Ref<GenericPredicate> CompoundForm::makePredicate() {
  setLocked(true);
  if (making_) return nullptr;  // reached again through its own child list
  const bool all = typeIsOneOf(type(), {TypeNames::List, TypeNames::Product, TypeNames::Subset});
  const bool first = typeIsOneOf(type(), {TypeNames::Predicate, TypeNames::Coproduct});
  if (!all && !first) return nullptr;

  making_ = true;
  const auto made = ns::scopeExit([this] { making_ = false; });

  auto predicate = ns::make<CompoundPredicate>();
  predicate->setNameAndForm0(name(), this);
  if (childCount() == 0) return predicate;  // the list form: no child forms to make
  auto childPredicates = ns::Array::mutableArray();
  // Taken as a copy: making a child predicate may change the list.
  const std::vector<ns::Ref<ns::Object>> forms = children();
  for (const auto& child : forms) {
    auto* form = ns::as<GenericForm>(child.get());
    if (!form) continue;
    if (ns::Ref<GenericPredicate> made = form->makePredicate()) childPredicates->addObject(made);
    if (first) break;
  }
  predicate->setValue(childPredicates.get());
  return predicate;
}

// Typing.

bool CompoundForm::canChangeTypeString(const char* type) const {
  return canChangeTypeStringBy(kTable, type);
}

GenericPredicate* CompoundForm::changeTypeString(const char* type) {
  return changeTypeStringBy(kTable, type);
}

const char* CompoundForm::inspectorNibFile() const { return "CompoundFormInspector.nib"; }

// Copy and archive.

void CompoundForm::copyInto(GenericPredicate& copy) const {
  ListValues<GenericForm>::copyInto(copy);
  auto& form = static_cast<CompoundForm&>(copy);
  form.roles_ = ns::Dictionary::mutableDictionary();
  if (roles_) form.roles_->addEntriesFromDictionary(*roles_);
}

void CompoundForm::encodeWithCoder(ns::Coder& coder) const {
  GenericForm::encodeWithCoder(coder);
  coder.encodeObject(&list());
  coder.encodeObject(roles_.get());
}

ns::Ref<ns::Object> CompoundForm::initWithCoder(ns::Coder& coder) {
  GenericForm::initWithCoder(coder);
  ns::Ref<ns::Array> list = coder.decodeObjectOf<ns::Array>();
  setChildren(list.get());
  roles_ = nullptr;
  if (coder.versionForClassName("CompoundForm") >= 2) {
    if (ns::Ref<ns::Dictionary> roles = coder.decodeObjectOf<ns::Dictionary>()) {
      roles_ = ns::Dictionary::mutableDictionary();
      roles_->addEntriesFromDictionary(*roles);
    }
  }
  return ns::Ref<ns::Object>(this);
}
