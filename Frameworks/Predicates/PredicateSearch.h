#pragma once
// One run of a search below a predicate: the test and its argument, the
// answer list, and the bookkeeping that keeps a run finite on trees that
// contain themselves and linear on trees that share subtrees. A subtree
// already searched in this run with at least as many levels is not searched
// again (it can add nothing new), and the answer holds each predicate once.
// What the run knows of each predicate sits in open-addressing tables, so a
// search of a large score allocates a few blocks, not a node per predicate;
// the answer is noted only from the first found predicate that more than its
// list and the answer hold (in a plain tree, none), since one held by its
// list alone cannot be in the answer yet.
//
// The answer lists a list's matching children ahead of what lies below them.
// With the classes' own tests, which change nothing, the walk still goes
// depth first, in the order a tree lies in memory, and keeps each list's
// matching children aside until the list is done; what it found is handed on
// in the answer's order once the walk ends. Any other test is sent while the
// lists are read twice, children first, and what it finds is handed on at
// once.

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "Frameworks/Predicates/PredicateTest.h"
#include "Platform/Foundation/AddressTable.h"
#include "Platform/Foundation/Array.h"

class GenericPredicate;

class PredicateSearch {
 public:
  // Takes each found predicate in turn. It holds a share of each one it
  // keeps: the search counts on that to hand none on twice. It leaves the
  // tree searched as it is.
  using Sink = std::function<void(GenericPredicate&)>;

  // Found predicates go to the answer list, or to the sink when given one.
  PredicateSearch(const GenericPredicate& root, std::string_view test, ns::Object* argument,
                  Sink sink = {});
  PredicateSearch(const PredicateSearch&) = delete;
  PredicateSearch& operator=(const PredicateSearch&) = delete;
  ~PredicateSearch();

  // Searches below the root with that many levels (-2: no limit); nothing
  // without an argument or with no levels.
  void searchBelow(std::int32_t levels);

  ns::Object* argument() const { return test_.argument(); }
  bool isAnsweredBy(const GenericPredicate& candidate) const {
    return test_.isAnsweredBy(candidate);
  }
  // Whether the candidate answers the test and passes it.
  bool matches(const GenericPredicate& candidate) {
    // Nearly every candidate lies outside the watched predicates' span.
    if (std::less_equal<>()(watchedFirst_, &candidate) &&
        std::less_equal<>()(&candidate, watchedLast_))
      lookAt(candidate);
    return test_.admits(candidate);
  }
  // Whether the subtree below the node is still to be searched with that
  // many levels; records it. The root is kept apart from the record, so a
  // search that finds its answer among the root's children allocates nothing.
  bool enter(const GenericPredicate& node, std::int32_t levels);

  // Looks out for these predicates among the candidates (the root is none).
  void watchFor(std::vector<const GenericPredicate*> watched);
  // Whether a predicate handed on may be one of the watched or hold one:
  // false only once an ordered walk over all levels has met none, as that
  // walk offers everything below what it finds.
  bool foundMayHoldWatched() const { return !watched_.empty() && (metWatched_ || !offersAll_); }
  // At most how many predicates are still to be handed on: all the ordered
  // walk found once it ended, else none known.
  std::size_t toHandOn() const { return found_.size(); }

  // Whether the walk goes depth first and keeps what it finds aside.
  bool walksInOrder() const { return test_.changesNothing(); }

  // One list's matching children, listed ahead of everything found below
  // the list: kept aside in an ordered walk, else handed on at once. The
  // list's place in the answer is taken at its first match or first search
  // below, whichever comes first, so a list with neither costs nothing.
  class Children {
   public:
    explicit Children(PredicateSearch& search) : search_(search), depth_(search.depth_++) {}
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    ~Children() { --search_.depth_; }

    void add(GenericPredicate& found) {
      if (!search_.walksInOrder()) {
        search_.handOn(found);
        return;
      }
      takePlace();
      search_.aside_[depth_].push_back(&found);
    }
    // Searches below a child of the list.
    void searchBelow(const GenericPredicate& child, std::int32_t levels);
    // Places the matching children in the answer; the list is done.
    void close();

   private:
    void takePlace();

    static constexpr std::size_t NoPlace = ~std::size_t{0};
    PredicateSearch& search_;
    std::size_t depth_;
    std::size_t place_ = NoPlace;  // in runs_
  };

  // A found predicate that is not a list's child (a value's value): in an
  // ordered walk it takes its place in the answer, else it is handed on.
  void add(GenericPredicate& found);
  // The answer list, or nothing when it is empty.
  ns::Ref<ns::Array> takeResult();

  // The level count passed one level down: -2 (no limit) for every
  // negative count, else one less.
  static std::int32_t below(std::int32_t levels) { return levels < 0 ? -2 : levels - 1; }

 private:
  // What was handed on, once noting. Addresses in an address table; for
  // the predicates of an ordered walk, lying close together in the storage
  // of a tree, one bit for each 8 bytes between the lowest and the highest,
  // read and set in about the order they lie.
  class Handed {
   public:
    // Bits for all of these, and only these, when they lie close enough.
    void reserveFor(const std::vector<GenericPredicate*>& all);
    // False when the predicate is there already.
    bool insert(const GenericPredicate* found);

   private:
    ns::AddressTable table_;
    std::vector<std::uint64_t> bits_;  // when not empty, instead of the table
    std::uintptr_t lowest_ = 0;
  };
  // A stretch of found_ in the answer's order.
  struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  // Notes whether the candidate is one of the watched.
  void lookAt(const GenericPredicate& candidate);
  // Hands a found predicate on unless it was handed on already.
  void handOn(GenericPredicate& found);
  // Notes everything handed on before noting began.
  void noteHandedOn();

  const GenericPredicate* root_;
  bool rootEntered_ = false;
  PredicateTest test_;
  ns::AddressTable known_;  // numbered: the levels its subtree was searched with
  Handed handed_;
  bool noting_ = false;
  std::vector<GenericPredicate*> given_;  // handed on at once, before noting
  Sink sink_;
  ns::Ref<ns::Array> result_;
  std::vector<const GenericPredicate*> watched_;
  // The lowest and highest watched addresses; none when nothing is watched.
  const GenericPredicate* watchedFirst_ = nullptr;
  const GenericPredicate* watchedLast_ = nullptr;
  bool metWatched_ = false;
  bool offersAll_ = false;  // so far

  // The ordered walk's answer: the runs in the answer's order, each placed
  // when its list takes its place and filled when the list is done; aside_
  // holds the matching children of the lists open now, one row a depth.
  std::vector<Run> runs_;
  std::vector<GenericPredicate*> found_;
  std::vector<std::vector<GenericPredicate*>> aside_;
  std::size_t depth_ = 0;
  // Where handing on is in runs_ and found_.
  std::size_t runAt_ = 0;
  std::size_t foundAt_ = 0;
};
