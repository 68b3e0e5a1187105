#include "Frameworks/Ombrette/FindPredicateSpecification.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/PredicateSearch.h"
#include "Platform/Foundation/AddressTable.h"

namespace {

// Whether a predicate is one of the targets or holds one at any depth; what
// it learns of each predicate serves the next question. Most found
// predicates are notes, lists of values: those are answered from their
// children alone, without a record.
class ReachTest {
 public:
  explicit ReachTest(std::initializer_list<const GenericPredicate*> targets) {
    for (const GenericPredicate* t : targets)
      if (t) targets_.push_back(t);
  }
  const std::vector<const GenericPredicate*>& targets() const { return targets_; }

  bool reaches(const GenericPredicate* start) {
    if (isTarget(start)) return true;
    if (!childMayHold(*start)) return false;
    if (const std::int64_t known = known_.numberOf(start); known != Unknown) return known == Holds;
    // Depth first without recursion; a predicate is entered once.
    stack_.assign(1, {start, 0});
    known_.setNumber(start, HoldsNot);
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.predicate->count()) {
        stack_.pop_back();
        continue;
      }
      const auto* child = ns::as<GenericPredicate>(
          top.predicate->getValueAt(static_cast<std::uint32_t>(top.next++)));
      if (!child || (!isTarget(child) && !mayHold(*child))) continue;
      const std::int64_t known = known_.numberOf(child);
      if (isTarget(child) || known == Holds) {
        // Everything on the way down holds the child.
        for (const Frame& f : stack_) known_.setNumber(f.predicate, Holds);
        return true;
      }
      if (known == Unknown) {
        known_.setNumber(child, HoldsNot);
        stack_.push_back({child, 0});
      }
    }
    return false;
  }

 private:
  static constexpr std::int64_t Unknown = ns::AddressTable::NoNumber;
  static constexpr std::int64_t HoldsNot = 0;
  static constexpr std::int64_t Holds = 1;
  struct Frame {
    const GenericPredicate* predicate;
    std::uint64_t next;
  };

  bool isTarget(const GenericPredicate* p) const {
    return std::find(targets_.begin(), targets_.end(), p) != targets_.end();
  }
  // Values (a single value that is no predicate) hold nothing: they are
  // most of a score, so they are passed over without being remembered.
  static bool mayHold(const GenericPredicate& p) {
    const std::uint64_t n = p.count();
    return n > 1 || (n == 1 && ns::as<GenericPredicate>(p.getValueAt(0)));
  }
  // Whether a child of p is a target or may hold one.
  bool childMayHold(const GenericPredicate& p) const {
    for (std::uint64_t i = 0; i < p.count(); ++i) {
      const auto* child = ns::as<GenericPredicate>(p.getValueAt(static_cast<std::uint32_t>(i)));
      if (child && (isTarget(child) || mayHold(*child))) return true;
    }
    return false;
  }

  std::vector<const GenericPredicate*> targets_;
  ns::AddressTable known_;  // numbered Holds or HoldsNot
  std::vector<Frame> stack_;
};

}  // namespace

const char* findTestSelector(int findWhat, int findHow) {
  static constexpr std::array<const char*, 8> tests = {
      "isPredicateOfName:",  "hasPredicateOfName:",    "isPredicateOfType:",
      "hasPredicateOfType:", "isPredicateOfFormName:", "hasPredicateOfFormName:",
      "isPredicateOfForm:",  "hasPredicateOfForm:"};
  const long sum = static_cast<long>(findWhat) + findHow;
  return sum >= 0 && sum < static_cast<long>(tests.size()) ? tests[static_cast<std::size_t>(sum)]
                                                           : tests[0];
}

ns::Ref<CompoundPredicate> findPredicatesBelow(
    const GenericPredicate& root, const FindPredicateSpecification& request,
    std::initializer_list<const GenericPredicate*> keptOut) {
  const std::string text = request.findString();
  if (text.empty()) return nullptr;
  auto argument = ns::String::with(text);
  auto list = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  list->setNameString(text.c_str());
  ReachTest reach(keptOut);
  const PredicateSearch* running = nullptr;
  // Straight into the list: the search hands each predicate on once. It
  // tells when no kept-out predicate can lie below what it found.
  PredicateSearch search(root, findTestSelector(request.findWhat(), request.findHow()),
                         argument.get(), [&](GenericPredicate& found) {
                           if (running->foundMayHoldWatched()) {
                             if (!reach.reaches(&found)) list->addValue(&found);
                             return;
                           }
                           if (!list->count()) list->reserveValues(running->toHandOn());
                           list->addValue(&found);
                         });
  running = &search;
  search.watchFor(reach.targets());
  search.searchBelow(request.findLevels());
  return list->count() ? list : nullptr;
}
