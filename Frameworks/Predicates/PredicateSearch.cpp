#include "Frameworks/Predicates/PredicateSearch.h"

#include <limits>
#include <utility>

#include "Frameworks/Predicates/GenericPredicate.h"

PredicateSearch::PredicateSearch(const GenericPredicate& root, std::string_view test,
                                 ns::Object* argument)
    : root_(&root), test_(test, argument) {}

bool PredicateSearch::enter(const GenericPredicate& node, std::int32_t levels) {
  // The root is entered first, with the most levels: a way back to it adds
  // nothing.
  if (&node == root_) return !std::exchange(rootEntered_, true);
  const std::int32_t depth = levels < 0 ? std::numeric_limits<std::int32_t>::max() : levels;
  auto [it, added] = searched_.try_emplace(&node, depth);
  if (added) return true;
  if (it->second >= depth) return false;
  it->second = depth;
  return true;
}

void PredicateSearch::add(GenericPredicate& found) {
  if (!found_.insert(&found).second) return;
  if (!result_) result_ = ns::Array::mutableArray();
  result_->addObject(&found);
}

ns::Ref<ns::Array> PredicateSearch::takeResult() { return std::move(result_); }
