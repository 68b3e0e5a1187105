#pragma once
// One run of a search below a predicate: the test and its argument, the
// answer list, and the bookkeeping that keeps a run finite on trees that
// contain themselves and linear on trees that share subtrees. A subtree
// already searched in this run with at least as many levels is not searched
// again (it can add nothing new), and the answer holds each predicate once.
// What the run knows of each predicate sits in one open-addressing table, so
// a search of a large score allocates a few blocks, not a node per predicate;
// the answer is noted there only from the first found predicate that more
// than its list and the answer hold (in a plain tree, none), since one held
// by its list alone cannot be in the answer yet.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "Frameworks/Predicates/PredicateTest.h"
#include "Platform/Foundation/AddressTable.h"
#include "Platform/Foundation/Array.h"

class GenericPredicate;

class PredicateSearch {
 public:
  // Takes each found predicate in turn. It holds a share of each one it
  // keeps: the search counts on that to hand none on twice.
  using Sink = std::function<void(GenericPredicate&)>;

  // Found predicates go to the answer list, or to the sink when given one.
  PredicateSearch(const GenericPredicate& root, std::string_view test, ns::Object* argument,
                  Sink sink = {});

  // Searches below the root with that many levels (-2: no limit); nothing
  // without an argument or with no levels.
  void searchBelow(std::int32_t levels);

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

  // Hands a found predicate on unless it was handed on already.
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
  // Noted: handed on (once noting); numbered: the levels its subtree was
  // searched with.
  ns::AddressTable known_;
  bool noting_ = false;
  std::vector<GenericPredicate*> given_;  // handed on, before noting
  Sink sink_;
  ns::Ref<ns::Array> result_;
};
