#include "Figurel/TranslationGroups.h"

#include <algorithm>
#include <optional>

#include "Figurel/Coordinates.h"
#include "Platform/Foundation/Exception.h"

namespace figurel {
namespace {

// The box holding every translation, when it has few cells beside the pairs.
struct Box {
  std::uint64_t eLow, hLow, height;
  std::size_t cells;
};

std::optional<Box> smallBox(const Points& own, const Points& compare, std::size_t pairs) {
  const std::size_t limit = std::min<std::size_t>(4 * pairs + 4096, std::size_t{1} << 24);
  auto side = [&](const std::vector<std::int64_t>& a,
                  const std::vector<std::int64_t>& b) -> std::optional<std::pair<Int128, Int128>> {
    const auto [aLow, aHigh] = std::minmax_element(a.begin(), a.end());
    const auto [bLow, bHigh] = std::minmax_element(b.begin(), b.end());
    const Int128 low = Int128{*aLow} - *bHigh;
    const Int128 extent = Int128{*aHigh} - *bLow - low + 1;
    if (extent > static_cast<Int128>(limit)) return std::nullopt;
    return std::pair{low, extent};
  };
  const auto e = side(own.e, compare.e);
  const auto h = side(own.h, compare.h);
  if (!e || !h || e->second * h->second > static_cast<Int128>(limit)) return std::nullopt;
  // Low corners kept modulo 2^64: a wrapped difference less the corner is the exact offset.
  return Box{static_cast<std::uint64_t>(e->first), static_cast<std::uint64_t>(h->first),
             static_cast<std::uint64_t>(h->second),
             static_cast<std::size_t>(e->second * h->second)};
}

// One counter per translation, in the cells of a small box.
class DenseCounters {
 public:
  explicit DenseCounters(const Box& box) : box_(box), cells_(box.cells, 0) {}
  std::uint32_t& operator()(std::int64_t de, std::int64_t dh) {
    return cells_[(static_cast<std::uint64_t>(de) - box_.eLow) * box_.height +
                  (static_cast<std::uint64_t>(dh) - box_.hLow)];
  }

 private:
  Box box_;
  std::vector<std::uint32_t> cells_;
};

// One counter per translation met, in a hash table (open addressing, at most
// half full).
class HashedCounters {
 public:
  std::uint32_t& operator()(std::int64_t de, std::int64_t dh) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    Slot& slot = find(de, dh);
    if (!slot.taken) {
      slot = {de, dh, 0, true};
      ++used_;
    }
    return slot.counter;
  }

 private:
  struct Slot {
    std::int64_t de = 0, dh = 0;
    std::uint32_t counter = 0;
    bool taken = false;
  };
  Slot& find(std::int64_t de, std::int64_t dh) {
    const std::size_t mask = slots_.size() - 1;
    std::uint64_t mixed = static_cast<std::uint64_t>(de) * 0x9E3779B97F4A7C15u ^
                          static_cast<std::uint64_t>(dh) * 0xC2B2AE3D27D4EB4Fu;
    mixed ^= mixed >> 32;
    for (std::size_t i = mixed & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.taken || (slot.de == de && slot.dh == dh)) return slot;
    }
  }
  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.taken) find(slot.de, slot.dh) = slot;
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// Every pair (j, k) in order, with its translation, as f(j, k, de, dh).
template <class F>
void forEachPair(const Points& own, const Points& compare, bool skipDiagonal, F&& f) {
  for (std::size_t j = 0; j < own.size(); ++j)
    for (std::size_t k = skipDiagonal ? j + 1 : 0; k < compare.size(); ++k)
      f(static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(k),
        wrappingDifference(own.e[j], compare.e[k]), wrappingDifference(own.h[j], compare.h[k]));
}

constexpr std::uint32_t kPlaced = std::uint32_t{1} << 31;

// Counts the pairs of every translation; then, walking the pairs again, a
// group reaching minimumSize takes its places at its first pair, so groups
// stand in the order first met. A placed counter holds kPlaced | next place.
template <class Counters>
void place(Counters& counters, const Points& own, const Points& compare, bool skipDiagonal,
           std::uint32_t minimumSize, std::vector<TranslationGroups::Pair>& pairs,
           std::vector<std::size_t>& starts) {
  std::size_t kept = 0;
  forEachPair(own, compare, skipDiagonal,
              [&](std::uint32_t, std::uint32_t, std::int64_t de, std::int64_t dh) {
                const std::uint32_t count = ++counters(de, dh);
                if (count >= minimumSize) kept += count == minimumSize ? minimumSize : 1;
              });
  pairs.resize(kept);
  std::uint32_t total = 0;
  forEachPair(own, compare, skipDiagonal,
              [&](std::uint32_t j, std::uint32_t k, std::int64_t de, std::int64_t dh) {
                std::uint32_t& counter = counters(de, dh);
                if (counter < minimumSize) return;
                if (!(counter & kPlaced)) {
                  const std::uint32_t size = counter;
                  counter = kPlaced | total;
                  total += size;
                  starts.push_back(total);
                }
                pairs[counter++ & ~kPlaced] = {j, k};
              });
}

}  // namespace

TranslationGroups::TranslationGroups(const Points& own, const Points& compare, bool skipDiagonal,
                                     std::size_t minimumSize) {
  const std::size_t n = own.size(), m = compare.size();
  std::size_t pairs = 0;
  for (std::size_t j = 0; j < n; ++j) pairs += m - std::min(m, skipDiagonal ? j + 1 : 0);
  if (pairs == 0) return;
  if (pairs >= kPlaced)
    ns::Exception::raise(ns::InvalidArgumentException, "too many tone pairs to group");

  const auto minimum =
      static_cast<std::uint32_t>(std::clamp<std::size_t>(minimumSize, 1, std::size_t{kPlaced}));
  if (const auto box = smallBox(own, compare, pairs)) {
    DenseCounters counters(*box);
    place(counters, own, compare, skipDiagonal, minimum, pairs_, starts_);
  } else {
    HashedCounters counters;
    place(counters, own, compare, skipDiagonal, minimum, pairs_, starts_);
  }
}

}  // namespace figurel
