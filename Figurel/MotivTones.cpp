/*
 * Turns one translation group into two melodies on demand. The group's index pairs are split into
 * places among the operation's roots and places among the compare tones; each list is then ordered
 * by the recorded onsets and made into a melody.
 */
#include "Figurel/MotivTones.h"

#include <algorithm>

#include "Figurel/Melodie.h"

namespace figurel {
namespace {

// A motif's tones come in the operation melody's order: most often already by
// onset, or (under the retrograde) falling, which reversing sorts.
void orderByOnset(std::vector<std::uint32_t>& places, const std::vector<std::int64_t>& onsets) {
  auto earlier = [&](std::uint32_t x, std::uint32_t y) { return onsets[x] < onsets[y]; };
  if (std::is_sorted(places.begin(), places.end(), earlier)) return;
  // Finding no neighbour that is equal or later means the onsets fall strictly, as in 8, 4, 0, and
  // reversing equals sorting. With 8, 4, 4 reversing would swap the tied tones, so the stable sort
  // takes over.
  if (std::adjacent_find(places.begin(), places.end(), [&](std::uint32_t x, std::uint32_t y) {
        return !earlier(y, x);
      }) == places.end())
    std::reverse(places.begin(), places.end());
  else
    std::stable_sort(places.begin(), places.end(), earlier);
}

ns::Ref<Melodie> melodieOf(std::vector<std::uint32_t>& places, const RootTones& roots) {
  orderByOnset(places, roots.onsets);
  std::vector<EHTon*> tones;
  tones.reserve(places.size());
  for (std::uint32_t p : places) tones.push_back(roots.tones[p].get());
  return Melodie::melodieWithTones(tones);
}

}  // namespace

std::uint32_t MotivTones::addOperation(RootTones roots, TranslationGroups groups) {
  operations_.push_back({std::move(roots), std::move(groups)});
  return static_cast<std::uint32_t>(operations_.size() - 1);
}

std::pair<ns::Ref<Melodie>, ns::Ref<Melodie>> MotivTones::melodies(std::uint32_t operation,
                                                                   std::size_t group) const {
  const Operation& o = at(operation);
  std::vector<std::uint32_t> own, other;
  // The two lists are ordered separately afterwards, so equal positions need not be partners any
  // more.
  for (const auto [j, k] : o.groups.pairs(group)) {
    own.push_back(j);
    other.push_back(k);
  }
  return {melodieOf(own, o.roots), melodieOf(other, compare_)};
}

}  // namespace figurel
