#include "Frameworks/Predicates/PredicateTest.h"

#include <array>
#include <utility>

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/Binding.h"

namespace {

using P = GenericPredicate;

bool isEqualTest(const P& p, const ns::Object* o) { return &p == o; }
bool nameStringTest(const P& p, const ns::Object* o) {
  auto* text = ns::as<ns::String>(o);
  return text && p.isPredicateOfNameString(text->UTF8String());
}
bool hasNameStringTest(const P& p, const ns::Object* o) {
  auto* text = ns::as<ns::String>(o);
  return text && p.hasPredicateOfNameString(text->UTF8String());
}

template <bool (P::*test)(const ns::Object*) const>
bool memberTest(const P& p, const ns::Object* o) {
  return (p.*test)(o);
}

constexpr std::array<std::pair<std::string_view, bool (*)(const P&, const ns::Object*)>, 12>
    kOwnTests{{
        {"isPredicateOfName:", &memberTest<&P::isPredicateOfName>},
        {"isPredicateOfNameString:", &nameStringTest},
        {"isPredicateOfType:", &memberTest<&P::isPredicateOfType>},
        {"isPredicateOfForm:", &memberTest<&P::isPredicateOfForm>},
        {"isPredicateOfFormName:", &memberTest<&P::isPredicateOfFormName>},
        {"isEqual:", &isEqualTest},
        {"hasPredicateOfName:", &memberTest<&P::hasPredicateOfName>},
        {"hasPredicateOfNameString:", &hasNameStringTest},
        {"hasPredicateOfType:", &memberTest<&P::hasPredicateOfType>},
        {"hasPredicateOfForm:", &memberTest<&P::hasPredicateOfForm>},
        {"hasPredicateOfFormName:", &memberTest<&P::hasPredicateOfFormName>},
        {"hasPredicate:", &memberTest<&P::hasPredicate>},
    }};

}  // namespace

PredicateTest::PredicateTest(std::string_view selector) : selector_(selector) {
  for (const auto& [name, check] : kOwnTests)
    if (name == selector) check_ = check;
}

bool PredicateTest::isAnsweredBy(const GenericPredicate& candidate) const {
  return check_ || candidate.respondsTo(selector_);
}

bool PredicateTest::passes(const GenericPredicate& candidate, ns::Object* argument) const {
  if (check_) return check_(candidate, argument);
  ns::Ref<ns::Object> answer =
      const_cast<GenericPredicate&>(candidate).perform(selector_, {ns::Ref<ns::Object>(argument)});
  return ns::detail::Unbox<bool>::from(answer.get());
}
