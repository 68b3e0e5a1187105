#pragma once
// A search test resolved once from its selector text: the predicate classes'
// own tests ("isPredicateOfName:", "hasPredicateOfType:", "isEqual:", ...) are
// called directly; any other selector is sent dynamically to the candidates
// that answer it and its answer read as a boolean. Only predicates are
// candidates.

#include <string>
#include <string_view>

namespace ns {
class Object;
}
class GenericPredicate;

class PredicateTest {
 public:
  explicit PredicateTest(std::string_view selector);

  // Whether the candidate answers the test operation at all.
  bool isAnsweredBy(const GenericPredicate& candidate) const;
  // The test's answer for a candidate that answers it.
  bool passes(const GenericPredicate& candidate, ns::Object* argument) const;

 private:
  using Check = bool (*)(const GenericPredicate&, const ns::Object*);
  Check check_ = nullptr;
  std::string selector_;
};
