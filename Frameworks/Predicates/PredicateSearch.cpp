#include "Frameworks/Predicates/PredicateSearch.h"

#include <limits>
#include <utility>

#include "Frameworks/Predicates/GenericPredicate.h"

PredicateSearch::PredicateSearch(const GenericPredicate& root, std::string_view test,
                                 ns::Object* argument, Sink sink)
    : root_(&root), test_(test, argument), sink_(std::move(sink)) {}

void PredicateSearch::searchBelow(std::int32_t levels) {
  if (argument() && levels != 0) root_->searchAll(*this, levels);
}

bool PredicateSearch::enter(const GenericPredicate& node, std::int32_t levels) {
  // The root is entered first, with the most levels: a way back to it adds
  // nothing.
  if (&node == root_) return !std::exchange(rootEntered_, true);
  const std::int32_t depth = levels < 0 ? std::numeric_limits<std::int32_t>::max() : levels;
  if (known_.numberOf(&node) >= depth) return false;  // NoNumber when not searched yet
  known_.setNumber(&node, depth);
  return true;
}

void PredicateSearch::add(GenericPredicate& found) {
  // Held by its list alone, it was not handed on yet: the answer or the
  // sink would hold it too. Anything else may have been, so from then on
  // what is handed on is noted.
  if (noting_) {
    if (!known_.note(&found)) return;
  } else if (found.retainCount() > 1) {
    noting_ = true;
    for (const GenericPredicate* p : given_) known_.note(p);
    given_ = {};
    if (!known_.note(&found)) return;
  } else {
    given_.push_back(&found);
  }
  if (sink_) {
    sink_(found);
    return;
  }
  if (!result_) result_ = ns::Array::mutableArray();
  result_->addObject(&found);
}

ns::Ref<ns::Array> PredicateSearch::takeResult() { return std::move(result_); }
