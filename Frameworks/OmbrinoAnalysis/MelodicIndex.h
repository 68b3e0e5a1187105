#pragma once
// Hash indices of the melodic kernels: points and sequences of reals found
// by value, with equality as == has it (0 and -0 alike). NaN equals nothing,
// so it is never entered: a point or sequence holding one finds nothing.

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

namespace melodic {

inline std::uint64_t hashReal(double x, std::uint64_t h) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x + 0.0);  // -0 as 0
  h ^= bits + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdULL;
}

// The first index of each distinct point entered.
class PointIndex {
 public:
  explicit PointIndex(std::uint64_t expected) { map_.reserve(expected); }
  // The index entered for (E, H), or -1.
  std::int64_t find(double E, double H) const {
    if (std::isnan(E) || std::isnan(H)) return -1;
    const auto it = map_.find({E, H});
    return it == map_.end() ? -1 : it->second;
  }
  // Enters (E, H) at index unless it is there; answers whether it was new.
  bool enter(double E, double H, std::int64_t index) {
    if (std::isnan(E) || std::isnan(H)) return true;
    return map_.try_emplace({E, H}, index).second;
  }

 private:
  struct Key {
    double E, H;
    bool operator==(const Key& o) const { return E == o.E && H == o.H; }
  };
  struct Hash {
    std::size_t operator()(const Key& k) const { return hashReal(k.H, hashReal(k.E, 0)); }
  };
  std::unordered_map<Key, std::int64_t, Hash> map_;
};

// Distinct sequences of `width` reals, numbered in the order first entered;
// none may hold a NaN.
class SequenceTable {
 public:
  SequenceTable(std::size_t width, std::size_t expected) : width_(width) {
    values_.reserve(width * expected);
    map_.reserve(expected);
  }
  std::size_t size() const { return map_.size(); }
  std::size_t width() const { return width_; }
  const double* at(std::size_t id) const { return values_.data() + id * width_; }
  // The number of the sequence, entered when new.
  std::uint32_t enter(const double* v) {
    const std::uint32_t next = std::uint32_t(map_.size());
    if (values_.size() + width_ > values_.capacity()) rebuild(2 * values_.capacity() + width_);
    values_.insert(values_.end(), v, v + width_);
    const auto [it, added] = map_.try_emplace({values_.data() + next * width_}, next);
    if (!added) values_.resize(values_.size() - width_);
    return it->second;
  }
  // The number of the sequence, or -1.
  std::int64_t find(const double* v) const {
    const auto it = map_.find({v});
    return it == map_.end() ? std::int64_t(-1) : std::int64_t(it->second);
  }

 private:
  struct Key {
    const double* v;
  };
  struct Hash {
    std::size_t width;
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = width;
      for (std::size_t i = 0; i < width; ++i) h = hashReal(k.v[i], h);
      return h;
    }
  };
  struct Equal {
    std::size_t width;
    bool operator()(const Key& a, const Key& b) const {
      for (std::size_t i = 0; i < width; ++i)
        if (!(a.v[i] == b.v[i])) return false;
      return true;
    }
  };
  // The keys point into the values: a larger block needs them entered again.
  void rebuild(std::size_t capacity) {
    std::vector<double> values;
    values.reserve(capacity);
    values.assign(values_.begin(), values_.end());
    values_.swap(values);
    map_.clear();
    for (std::size_t id = 0; id * width_ < values_.size(); ++id)
      map_.emplace(Key{values_.data() + id * width_}, std::uint32_t(id));
  }
  std::size_t width_;
  std::vector<double> values_;
  std::unordered_map<Key, std::uint32_t, Hash, Equal> map_{0, Hash{width_}, Equal{width_}};
};

}  // namespace melodic
