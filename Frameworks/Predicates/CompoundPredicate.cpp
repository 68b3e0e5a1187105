/*
 * Gives the list predicate its end tag, its answers to type changes and its archived form. Both
 * type methods ask one constant table with the predicate's current type, and neither stores a new
 * type. Archiving writes the inherited state first and the children after it, and reading keeps
 * that order.
 */
#include "Frameworks/Predicates/CompoundPredicate.h"

#include <array>

#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/Predicates/TypeChangeTable.h"
#include "Frameworks/Predicates/TypeNames.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"

NS_REGISTER_CLASS_WITH(CompoundPredicate, GenericPredicate, 0, [](ns::Class& c) {
  NS_OPERATION(c, "values", &CompoundPredicate::values);
  NS_OPERATION(c, "addValue:", &CompoundPredicate::addValue);
  NS_OPERATION(c, "makeString:withDelimiters:andIndent:",
               &CompoundPredicate::makeStringWithDelimitersAndIndent);
})

namespace {

using enum TypeChange;
// Each rule is Keep, so the table decides only whether a name is accepted; no rule turns the list
// into another kind.
constexpr std::array<TypeRule, 11> kRules{{
    {TypeNames::Generic, false, Keep},
    {TypeNames::Empty, true, Keep},
    {TypeNames::Predicate, true, Keep},
    {TypeNames::Integer, true, Keep},
    {TypeNames::Floating, true, Keep},
    {TypeNames::Boolean, true, Keep},
    {TypeNames::String, true, Keep},
    {TypeNames::Musical, true, Keep},
    {TypeNames::Product, true, Keep},
    {TypeNames::Coproduct, true, Keep},
    {TypeNames::Subset, false, Keep},
}};
constexpr TypeChangeTable kTable{kRules};

// The view points into the type's own string and must not outlive it; a predicate without a type
// gives an empty view.
std::string_view currentType(const GenericPredicate& p) {
  ns::String* type = p.type();
  return type ? std::string_view(type->str()) : std::string_view();
}

}  // namespace

CompoundPredicate::CompoundPredicate() {
  setEndTag(endTagValue);
  takeEmptyName();
}

bool CompoundPredicate::canChangeTypeString(const char* type) const {
  return kTable.canChange(currentType(*this), type);
}

GenericPredicate* CompoundPredicate::changeTypeString(const char* type) {
  return kTable.change(currentType(*this), type) == Refuse ? nullptr : this;
}

const char* CompoundPredicate::inspectorNibFile() const { return "ListInspector.nib"; }

ns::Array* CompoundPredicate::toManyRelationshipKeys() const {
  static ns::Array* keys = makeKeyList({"values"});
  return keys;
}

// The children follow the inherited state as one array object; initWithCoder has to read in this
// same order.
void CompoundPredicate::encodeWithCoder(ns::Coder& coder) const {
  GenericPredicate::encodeWithCoder(coder);
  coder.encodeObject(&list());
}

ns::Ref<ns::Object> CompoundPredicate::initWithCoder(ns::Coder& coder) {
  GenericPredicate::initWithCoder(coder);
  ns::Ref<ns::Array> list = coder.decodeObjectOf<ns::Array>();
  // Held as a list of its own, whatever class the archive gave.
  setChildren(list.get());
  return ns::Ref<ns::Object>(this);
}
