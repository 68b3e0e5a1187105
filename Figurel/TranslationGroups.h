#pragma once
// The tone pairs (j, k) of two point lists grouped by translation
// (e_j - e_k, h_j - h_k), differences taken with wrapping. Groups are
// numbered in the order their first pair is met (j, then k, ascending); those
// of at least a minimum size are kept, each with its pairs in that order.
// Under skipDiagonal only pairs with k > j are taken (a list against itself).
// Two walks over the pairs: one counts each translation (in a dense box of
// counters when the translations' box is small beside the pairs, else in a
// hash table), the next places the pairs of the groups kept.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace figurel {

struct Points {
  std::vector<std::int64_t> e, h;
  std::size_t size() const { return e.size(); }
};

class TranslationGroups {
 public:
  struct Pair {
    std::uint32_t own, compare;  // j and k
  };

  // Raises NSInvalidArgumentException from 2^31 pairs on.
  TranslationGroups(const Points& own, const Points& compare, bool skipDiagonal,
                    std::size_t minimumSize);

  std::size_t count() const { return starts_.size() - 1; }
  // Kept group g's pairs, in order.
  std::span<const Pair> pairs(std::size_t g) const {
    return {pairs_.data() + starts_[g], starts_[g + 1] - starts_[g]};
  }

 private:
  std::vector<Pair> pairs_;
  std::vector<std::size_t> starts_{0};
};

}  // namespace figurel
