#include "Frameworks/Predicates/PredicateTest.h"

#include <array>
#include <utility>

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/Binding.h"

namespace {

using P = GenericPredicate;
using Operand = PredicateTest::Operand;

bool sameText(const ns::String* a, const ns::String* b) { return a && b && a->str() == b->str(); }

bool nameTest(const P& p, const Operand& o) { return sameText(p.name(), o.text); }
bool typeTest(const P& p, const Operand& o) { return sameText(p.type(), o.text); }
bool formTest(const P& p, const Operand& o) { return o.object && p.form() == o.object; }
bool formNameTest(const P& p, const Operand& o) {
  GenericForm* form = p.form();
  return form && sameText(form->name(), o.text);
}
bool identityTest(const P& p, const Operand& o) { return &p == o.object; }
bool hasNameStringTest(const P& p, const Operand& o) {
  return o.text && p.hasPredicateOfNameString(o.text->UTF8String());
}

template <bool (P::*test)(const ns::Object*) const>
bool memberTest(const P& p, const Operand& o) {
  return (p.*test)(o.object);
}

constexpr std::array<std::pair<std::string_view, bool (*)(const P&, const Operand&)>, 12> kOwnTests{
    {
        {"isPredicateOfName:", &nameTest},
        {"isPredicateOfNameString:", &nameTest},
        {"isPredicateOfType:", &typeTest},
        {"isPredicateOfForm:", &formTest},
        {"isPredicateOfFormName:", &formNameTest},
        {"isEqual:", &identityTest},
        {"hasPredicateOfName:", &memberTest<&P::hasPredicateOfName>},
        {"hasPredicateOfNameString:", &hasNameStringTest},
        {"hasPredicateOfType:", &memberTest<&P::hasPredicateOfType>},
        {"hasPredicateOfForm:", &memberTest<&P::hasPredicateOfForm>},
        {"hasPredicateOfFormName:", &memberTest<&P::hasPredicateOfFormName>},
        {"hasPredicate:", &memberTest<&P::hasPredicate>},
    }};

}  // namespace

PredicateTest::PredicateTest(std::string_view selector, ns::Object* argument)
    : selector_(selector), operand_{argument, ns::as<ns::String>(argument)} {
  for (const auto& [name, check] : kOwnTests)
    if (name == selector) check_ = check;
}

bool PredicateTest::isAnsweredBy(const GenericPredicate& candidate) const {
  return check_ || candidate.respondsTo(selector_);
}

bool PredicateTest::passes(const GenericPredicate& candidate) const {
  if (check_) return check_(candidate, operand_);
  ns::Ref<ns::Object> answer = const_cast<GenericPredicate&>(candidate).perform(
      selector_, {ns::Ref<ns::Object>(operand_.object)});
  return ns::detail::Unbox<bool>::from(answer.get());
}
