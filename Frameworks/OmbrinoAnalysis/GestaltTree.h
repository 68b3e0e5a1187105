#pragma once
// A static KD-tree over gestalts (vectors of `width` finite reals) that
// names every gestalt within reach of a query in the Euclidean sense (its
// squared distance, as computed, at most reach squared), pruning regions by
// their gaps to the query. A reach with room for rounding (entryReach) thus
// loses nothing a caller deciding by its own distance would find.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace melodic {

class GestaltTree {
 public:
  // Gestalt i is values[i * width ...], copied in the tree's order.
  GestaltTree(const double* values, std::size_t count, std::size_t width)
      : values_(values), width_(width), order_(count) {
    std::iota(order_.begin(), order_.end(), 0);
    if (count > 0 && width > 0) build(0, count);
    for (std::size_t i : order_) ordered_.insert(ordered_.end(), at(i), at(i) + width);
    values_ = nullptr;
  }

  // visit(i, gestalt) for each gestalt i within reach.
  template <class Visit>
  void within(const double* query, double reach, Visit&& visit) const {
    if (nodes_.empty()) {
      for (std::size_t i = 0; i < order_.size(); ++i) visit(order_[i], ordered(i));
      return;
    }
    std::vector<double> gaps(width_, 0);
    search(0, query, reach * reach, gaps, visit);
  }

 private:
  struct Node {
    bool leaf;
    std::size_t dim;
    double leftMax, rightMin;  // along dim: the left side's largest, the right side's least
    std::uint32_t left, right;
    std::size_t begin, end;
  };
  static constexpr std::size_t kLeaf = 16;

  const double* at(std::size_t i) const { return values_ + i * width_; }
  double at(std::size_t i, std::size_t d) const { return values_[i * width_ + d]; }
  const double* ordered(std::size_t position) const { return ordered_.data() + position * width_; }

  // The squared distance, given up once it passes reach2.
  bool inReach(const double* b, const double* query, double reach2) const {
    double sum = 0;
    for (std::size_t d = 0; d < width_ && sum <= reach2; ++d) {
      const double gap = b[d] - query[d];
      sum += gap * gap;
    }
    return sum <= reach2;
  }

  // The region's squared gaps to the query, entry by entry, are `gaps`; a
  // side of a split adds its gap along the split's entry, from its nearest
  // gestalt. The sum is made afresh each time, so that no cancellation
  // creeps in.
  template <class Visit>
  void search(std::uint32_t id, const double* query, double reach2, std::vector<double>& gaps,
              Visit& visit) const {
    const Node& node = nodes_[id];
    if (node.leaf) {
      for (std::size_t i = node.begin; i < node.end; ++i)
        if (inReach(ordered(i), query, reach2)) visit(order_[i], ordered(i));
      return;
    }
    const double q = query[node.dim];
    const double toLeft = std::max(0.0, q - node.leftMax),
                 toRight = std::max(0.0, node.rightMin - q);
    const bool leftFirst = toLeft <= toRight;
    const double kept = gaps[node.dim];
    for (int side = 0; side < 2; ++side) {
      const bool left = (side == 0) == leftFirst;
      const double gap = left ? toLeft : toRight;
      gaps[node.dim] = std::max(kept, gap * gap);
      double sum = 0;
      for (double g : gaps) sum += g;
      if (sum <= reach2) search(left ? node.left : node.right, query, reach2, gaps, visit);
    }
    gaps[node.dim] = kept;
  }

  // Splits at the median of the entry that spreads most.
  std::uint32_t build(std::size_t begin, std::size_t end) {
    const std::uint32_t id = std::uint32_t(nodes_.size());
    nodes_.push_back({true, 0, 0, 0, 0, 0, begin, end});
    if (end - begin <= kLeaf) return id;
    std::size_t dim = 0;
    double spread = -1;
    for (std::size_t d = 0; d < width_; ++d) {
      const auto [lo, hi] =
          std::minmax_element(order_.begin() + begin, order_.begin() + end,
                              [&](std::size_t a, std::size_t b) { return at(a, d) < at(b, d); });
      if (at(*hi, d) - at(*lo, d) > spread) spread = at(*hi, d) - at(*lo, d), dim = d;
    }
    if (!(spread > 0)) return id;  // equal in every entry
    const std::size_t mid = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](std::size_t a, std::size_t b) { return at(a, dim) < at(b, dim); });
    const auto below = [&](std::size_t a, std::size_t b) { return at(a, dim) < at(b, dim); };
    const double leftMax =
        at(*std::max_element(order_.begin() + begin, order_.begin() + mid, below), dim);
    const double rightMin = at(order_[mid], dim);
    const std::uint32_t left = build(begin, mid), right = build(mid, end);
    nodes_[id] = {false, dim, leftMax, rightMin, left, right, begin, end};
    return id;
  }

  const double* values_;  // while building
  std::size_t width_;
  std::vector<std::size_t> order_;
  std::vector<double> ordered_;
  std::vector<Node> nodes_;
};

}  // namespace melodic
