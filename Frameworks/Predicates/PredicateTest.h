#pragma once
// A search test resolved once from its selector text and its argument: the
// predicate classes' own tests ("isPredicateOfName:", "hasPredicateOfType:",
// "isEqual:", ...) are called directly, with a text argument read once; any
// other selector is sent dynamically to the candidates that answer it and
// its answer read as a boolean. Only predicates are candidates.

#include <string>
#include <string_view>

namespace ns {
class Object;
class String;
}  // namespace ns
class GenericPredicate;

class PredicateTest {
 public:
  PredicateTest(std::string_view selector, ns::Object* argument);

  ns::Object* argument() const { return operand_.object; }
  // Whether the candidate answers the test operation at all.
  bool isAnsweredBy(const GenericPredicate& candidate) const;
  // The test's answer for a candidate that answers it.
  bool passes(const GenericPredicate& candidate) const;
  // Whether it is one of the classes' own tests, which only read.
  bool changesNothing() const { return check_ != nullptr; }
  // Whether the candidate answers the test and passes it; an own test in
  // one call, as a search makes it for every predicate.
  bool admits(const GenericPredicate& candidate) const {
    return check_ ? check_(candidate, operand_) : isAnsweredBy(candidate) && passes(candidate);
  }

  // The argument as the own tests read it.
  struct Operand {
    ns::Object* object;
    const ns::String* text;  // the argument when it is a text
  };

 private:
  using Check = bool (*)(const GenericPredicate&, const Operand&);
  Check check_ = nullptr;
  std::string selector_;
  Operand operand_;
};
