#pragma once
// One run of a search below a predicate: the test and its argument, the
// answer list, and the bookkeeping that keeps a run finite on trees that
// contain themselves and linear on trees that share subtrees. A subtree
// already searched in this run with at least as many levels is not searched
// again (it can add nothing new), and the answer holds each predicate once,
// checked through an identity set.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Frameworks/Predicates/PredicateTest.h"
#include "Platform/Foundation/Array.h"

class GenericPredicate;

class PredicateSearch {
 public:
  PredicateSearch(const GenericPredicate& root, std::string_view test, ns::Object* argument);

  ns::Object* argument() const { return test_.argument(); }
  bool isAnsweredBy(const GenericPredicate& candidate) const {
    return test_.isAnsweredBy(candidate);
  }
  // Whether the candidate answers the test and passes it.
  bool matches(const GenericPredicate& candidate) const {
    return test_.isAnsweredBy(candidate) && test_.passes(candidate);
  }
  // Whether the subtree below the node is still to be searched with that
  // many levels; records it. The root is kept apart from the record, so a
  // search that finds its answer among the root's children allocates nothing.
  bool enter(const GenericPredicate& node, std::int32_t levels);

  // Appends a found predicate unless the answer holds it already.
  void add(GenericPredicate& found);
  // The answer list, or nothing when it is empty.
  ns::Ref<ns::Array> takeResult();

  // The level count passed one level down: -2 (no limit) for every
  // negative count, else one less.
  static std::int32_t below(std::int32_t levels) { return levels < 0 ? -2 : levels - 1; }

 private:
  const GenericPredicate* root_;
  bool rootEntered_ = false;
  PredicateTest test_;
  std::unordered_map<const GenericPredicate*, std::int32_t> searched_;
  std::unordered_set<const GenericPredicate*> found_;
  ns::Ref<ns::Array> result_;
};
