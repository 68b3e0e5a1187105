#include "Frameworks/Predicates/PredicateSearch.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "Frameworks/Predicates/GenericPredicate.h"

namespace {

// The largest answer buffer a search gave back (main thread only): the next
// search of that score fills it without faulting in fresh pages.
std::vector<GenericPredicate*>& spareFound() {
  static auto* spare = new std::vector<GenericPredicate*>();
  return *spare;
}
constexpr std::size_t LargestSpare = std::size_t{1} << 20;

}  // namespace

PredicateSearch::PredicateSearch(const GenericPredicate& root, std::string_view test,
                                 ns::Object* argument, Sink sink)
    : root_(&root), test_(test, argument), sink_(std::move(sink)) {
  // A search that a test runs inside this one finds the spare taken.
  if (walksInOrder()) found_.swap(spareFound());
}

PredicateSearch::~PredicateSearch() {
  std::vector<GenericPredicate*>& spare = spareFound();
  found_.clear();
  if (found_.capacity() > spare.capacity() && found_.capacity() <= LargestSpare) found_.swap(spare);
}

void PredicateSearch::searchBelow(std::int32_t levels) {
  if (!argument() || levels == 0) return;
  offersAll_ = walksInOrder() && levels < 0;
  root_->searchAll(*this, levels);
  // The walk has moved on from most of what it found: each is fetched a few
  // steps before its count is read, and written when the answer takes it.
  constexpr std::size_t ahead = 8;
  for (runAt_ = 0; runAt_ < runs_.size(); ++runAt_)
    for (foundAt_ = runs_[runAt_].begin; foundAt_ < runs_[runAt_].end; ++foundAt_) {
      if (foundAt_ + ahead < found_.size()) __builtin_prefetch(found_[foundAt_ + ahead], 1);
      handOn(*found_[foundAt_]);
    }
  runs_.clear();
  found_.clear();
}

void PredicateSearch::watchFor(std::vector<const GenericPredicate*> watched) {
  watched_ = std::move(watched);
  if (watched_.empty()) return;
  const auto [first, last] = std::minmax_element(watched_.begin(), watched_.end(), std::less<>());
  watchedFirst_ = *first;
  watchedLast_ = *last;
}

void PredicateSearch::lookAt(const GenericPredicate& candidate) {
  metWatched_ =
      metWatched_ || std::find(watched_.begin(), watched_.end(), &candidate) != watched_.end();
}

void PredicateSearch::Children::takePlace() {
  if (place_ != NoPlace) return;
  place_ = search_.runs_.size();
  search_.runs_.emplace_back();
  if (search_.aside_.size() <= depth_) search_.aside_.resize(depth_ + 1);
  search_.aside_[depth_].clear();
}

void PredicateSearch::Children::searchBelow(const GenericPredicate& child, std::int32_t levels) {
  if (search_.walksInOrder()) takePlace();
  child.searchAll(search_, levels);
}

void PredicateSearch::Children::close() {
  if (place_ == NoPlace) return;
  std::vector<GenericPredicate*>& aside = search_.aside_[depth_];
  std::vector<GenericPredicate*>& found = search_.found_;
  search_.runs_[place_] = {found.size(), found.size() + aside.size()};
  found.insert(found.end(), aside.begin(), aside.end());
  aside.clear();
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
  if (!walksInOrder()) {
    handOn(found);
    return;
  }
  // A value's value is not searched below when it is found.
  offersAll_ = false;
  runs_.push_back({found_.size(), found_.size() + 1});
  found_.push_back(&found);
}

void PredicateSearch::handOn(GenericPredicate& found) {
  // Held by its list alone, it was not handed on yet: the answer or the
  // sink would hold it too. Anything else may have been, so from then on
  // what is handed on is noted.
  if (!noting_ && found.retainCount() > 1) {
    noting_ = true;
    noteHandedOn();
  }
  if (noting_) {
    if (!handed_.insert(&found)) return;
  } else if (!walksInOrder()) {
    given_.push_back(&found);
  }
  if (sink_) {
    sink_(found);
    return;
  }
  if (!result_) result_ = ns::Array::mutableArray();
  result_->addObject(&found);
}

void PredicateSearch::noteHandedOn() {
  if (!walksInOrder()) {
    for (const GenericPredicate* p : given_) handed_.insert(p);
    given_ = {};
    return;
  }
  // Before noting, everything met was handed on: the runs before this one
  // and this one's start.
  handed_.reserveFor(found_);
  for (std::size_t r = 0; r < runAt_; ++r)
    for (std::size_t i = runs_[r].begin; i < runs_[r].end; ++i) handed_.insert(found_[i]);
  for (std::size_t i = runs_[runAt_].begin; i < foundAt_; ++i) handed_.insert(found_[i]);
}

ns::Ref<ns::Array> PredicateSearch::takeResult() { return std::move(result_); }

void PredicateSearch::Handed::reserveFor(const std::vector<GenericPredicate*>& all) {
  const auto [low, high] = std::minmax_element(all.begin(), all.end(), std::less<>());
  const std::uintptr_t lowest = reinterpret_cast<std::uintptr_t>(*low);
  const std::size_t words = (reinterpret_cast<std::uintptr_t>(*high) - lowest) / 8 / 64 + 1;
  // At most 32 bytes of bits for each predicate, else the table.
  if (words > 4 * all.size()) return;
  lowest_ = lowest;
  bits_.assign(words, 0);
}

bool PredicateSearch::Handed::insert(const GenericPredicate* found) {
  if (!bits_.empty()) {
    // Predicates are 8-byte aligned and larger: each has a bit of its own.
    const std::uintptr_t step = (reinterpret_cast<std::uintptr_t>(found) - lowest_) / 8;
    std::uint64_t& word = bits_[step / 64];
    const std::uint64_t bit = std::uint64_t{1} << (step % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  }
  return table_.note(found);
}
