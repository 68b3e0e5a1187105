#include "Application/RealNumberTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The halves of an entry of a slot index: the slot plus one, and the print
// of its value's bits.
constexpr std::uint64_t slotMask = 0xFFFFFFFFu;
std::uint64_t printOf(std::uint64_t bits) { return (bits ^ (bits >> 32)) << 32; }

// About as many values as a part of a merge's index holds: its table then
// takes 64 kB.
constexpr std::size_t valuesPerPart = 4096;
// Fewer values have one table, which the inner caches hold.
constexpr std::size_t partedFrom = std::size_t{1} << 15;
// The entries of a single table for that many values: a power of two at
// least twice the values, as most onsets are new to the table and probe on
// to an empty entry, which a fuller table makes far.
std::uint32_t singleTableSize(std::size_t values) {
  return static_cast<std::uint32_t>(std::bit_ceil(std::max<std::size_t>(2 * values, 64)));
}
// One table outgrows the inner caches: its entries are fetched this many
// values ahead, so that their misses overlap.
constexpr std::size_t indexAhead = 16;

}  // namespace

ns::Number* RealNumberTable::numberFor(double value, Cursor& cursor) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // The one found last, then the one made after it: two tests, no loop.
  const std::size_t last = cursor.last_;
  if (last < made_.size() && made_[last].bits == bits) return made_[last].number.get();
  if (last + 1 < made_.size() && made_[last + 1].bits == bits) {
    cursor.last_ = last + 1;
    return made_[last + 1].number.get();
  }
  const std::size_t found = find(bits);
  cursor.last_ = found != NotMade ? found : make(bits, value);
  return made_[cursor.last_].number.get();
}

void RealNumberTable::prefetchSlot(std::uint32_t slot) const {
  __builtin_prefetch(&mergedNumbers_[slot], 1);
  __builtin_prefetch(&mergedCounts_[slot], 1);
}

void RealNumberTable::prefetchValue(double value) const {
  if (!slots_.empty())
    __builtin_prefetch(&slots_[slotOf(std::bit_cast<std::uint64_t>(value), slots_.size())]);
}

namespace {

// The range of the finite values; low > high when there is none.
struct Range {
  double low = INFINITY;
  double high = -INFINITY;
};
Range finiteRange(std::span<const double> values) {
  Range range;
  for (double value : values) {
    if (!std::isfinite(value)) continue;
    range.low = std::min(range.low, value);
    range.high = std::max(range.high, value);
  }
  return range;
}

// The starts of the values' ascending runs, each of finite values or of
// others alone; nothing when there are more than limit. Every value of a run
// falls in the same part of the index as the one before it, or in a later
// one.
std::vector<std::size_t> ascendingRuns(std::span<const double> values, std::size_t limit) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && values[i] >= values[i - 1] &&
        std::isfinite(values[i]) == std::isfinite(values[i - 1]))
      continue;
    if (starts.size() == limit) return {};
    starts.push_back(i);
  }
  return starts;
}

}  // namespace

std::vector<std::uint32_t> RealNumberTable::merge(std::span<const double> values) {
  foldMerged();
  const std::size_t count = values.size();
  // Room for every value distinct: reserved, not touched, so that the keys
  // never move while the index reads them. Everything the walks need is had
  // before the index is reset, so that nothing raises while a part of it is
  // not placed.
  mergedKeys_.reserve(count);
  mergedCounts_.reserve(count);
  std::vector<std::uint32_t> slots(count);
  if (count < partedFrom) {
    mergedIndex_.reset(count, 0, 0);
    mergedIndex_.placePart(0, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      if (i + indexAhead < count)
        mergedIndex_.prefetchIn(0, std::bit_cast<std::uint64_t>(values[i + indexAhead]));
      mergeOne(values, i, 0, slots);
    }
    makeMerged();
    return slots;
  }
  // A score's parts, each in time order, are a few ascending runs: walked
  // side by side, part of the index by part, they need no grouping of the
  // values by part first, which reads them all over.
  std::vector<std::size_t> runs = ascendingRuns(values, valuesPerPart);
  if (runs.empty()) {
    mergeUnordered(values, slots);
    makeMerged();
    return slots;
  }
  // Where each run goes on, and where its values of the part end; a run
  // ends where the next one starts.
  std::vector<std::size_t> next = runs;
  std::vector<std::size_t> ends(next.size());
  runs.push_back(count);
  const Range range = finiteRange(values);
  mergedIndex_.reset(count, range.low, range.high);
  for (std::uint32_t part = 0; part < mergedIndex_.parts(); ++part) {
    std::size_t inPart = 0;
    for (std::size_t r = 0; r < next.size(); ++r) {
      std::size_t i = next[r];
      while (i < runs[r + 1] && mergedIndex_.partOf(values[i]) == part) ++i;
      ends[r] = i;
      inPart += i - next[r];
    }
    mergedIndex_.placePart(part, static_cast<std::uint32_t>(inPart));
    for (std::size_t r = 0; r < next.size(); ++r)
      for (; next[r] < ends[r]; ++next[r]) mergeOne(values, next[r], part, slots);
  }
  makeMerged();
  return slots;
}

void RealNumberTable::mergeUnordered(std::span<const double> values,
                                     std::vector<std::uint32_t>& slots) {
  const std::size_t count = values.size();
  std::vector<std::uint32_t> order(count);
  std::vector<std::uint32_t> at(SlotIndex::partsFor(count) + 1);
  const Range range = finiteRange(values);
  mergedIndex_.reset(count, range.low, range.high);
  const std::uint32_t parts = mergedIndex_.parts();
  // The values' indices grouped by part, in order within a part.
  for (double value : values) ++at[mergedIndex_.partOf(value) + 1];
  for (std::uint32_t part = 1; part <= parts; ++part) at[part] += at[part - 1];
  for (std::size_t i = 0; i < count; ++i)
    order[at[mergedIndex_.partOf(values[i])]++] = static_cast<std::uint32_t>(i);
  // at[part] is now where the part's values end.
  std::size_t k = 0;
  for (std::uint32_t part = 0; part < parts; ++part) {
    mergedIndex_.placePart(part, static_cast<std::uint32_t>(at[part] - k));
    for (; k < at[part]; ++k) mergeOne(values, order[k], part, slots);
  }
}

[[gnu::always_inline]] inline void RealNumberTable::mergeOne(std::span<const double> values,
                                                             std::size_t i, std::uint32_t part,
                                                             std::vector<std::uint32_t>& slots) {
  const auto bits = std::bit_cast<std::uint64_t>(values[i]);
  std::uint32_t slot = 0;
  // The value before again (a chord's onset): it is in the same part and
  // was entered before, in every order of the walks, so its slot is known.
  if (i > 0 && bits == std::bit_cast<std::uint64_t>(values[i - 1])) {
    slot = slots[i - 1];
  } else {
    const auto fresh = static_cast<std::uint32_t>(mergedKeys_.size());
    slot = mergedIndex_.findOrEnter(part, bits, mergedKeys_.data(), fresh);
    if (slot == SlotIndex::none) {
      slot = fresh;
      mergedKeys_.push_back(bits);
      mergedCounts_.push_back(0);
    }
  }
  slots[i] = slot;
  ++mergedCounts_[slot];
}

void RealNumberTable::SlotIndex::reset(std::size_t count, double low, double high) {
  low_ = high_ = scale_ = 0;
  if (count < partedFrom) {
    parts_.assign(1, Part{0, 0});
    entries_.reset(new std::uint64_t[singleTableSize(count)]);
    return;
  }
  const std::size_t finiteParts = partsFor(count) - 1;
  if (low <= high) {
    low_ = low;
    high_ = high;
  }
  // 0 where the range is one value or too wide for a double: one part then.
  const double scale = static_cast<double>(finiteParts) / (high_ - low_);
  scale_ = std::isfinite(scale) ? scale : 0;
  parts_.assign(finiteParts + 1, Part{0, 0});
  // Anew, so that an index cleared gives its memory back.
  entries_.reset(new std::uint64_t[2 * count + parts_.size()]);
}

std::size_t RealNumberTable::SlotIndex::partsFor(std::size_t count) {
  return count < partedFrom ? 1 : std::max<std::size_t>(1, count / valuesPerPart) + 1;
}

void RealNumberTable::SlotIndex::placePart(std::uint32_t part, std::uint32_t values) {
  Part& p = parts_[part];
  p.start = part == 0 ? 0 : parts_[part - 1].start + parts_[part - 1].size;
  p.size = parts_.size() == 1 ? singleTableSize(values) : 2 * values + 1;
  std::fill_n(&entries_[p.start], p.size, 0);
}

void RealNumberTable::SlotIndex::clear() {
  parts_ = {};
  entries_ = nullptr;
}

std::uint32_t RealNumberTable::SlotIndex::home(std::uint64_t bits, const Part& part) {
  // The top half of the product, scaled to the table's size.
  const std::uint64_t hash = (bits * 0x9E3779B97F4A7C15ull) >> 32;
  return part.start + static_cast<std::uint32_t>((hash * part.size) >> 32);
}

std::uint32_t RealNumberTable::SlotIndex::find(std::uint64_t bits,
                                               const std::uint64_t* keys) const {
  const std::uint32_t part = partOf(std::bit_cast<double>(bits));
  return part == none ? none : findIn(part, bits, keys);
}

// The probe of findIn and findOrEnter: the slot of the bits, or none and
// where the probe met an empty entry.
template <class Found>
[[gnu::always_inline]] inline std::uint32_t RealNumberTable::SlotIndex::probe(
    std::uint32_t part, std::uint64_t bits, const std::uint64_t* keys, Found atEmpty) const {
  const Part& p = parts_[part];
  const std::uint32_t end = p.start + p.size;
  const std::uint64_t print = printOf(bits);
  for (std::uint32_t at = home(bits, p);; at = at + 1 == end ? p.start : at + 1) {
    const std::uint64_t entry = entries_[at];
    if (entry == 0) {
      atEmpty(at);
      return none;
    }
    const auto slot = static_cast<std::uint32_t>((entry & slotMask) - 1);
    if ((entry & ~slotMask) == print && keys[slot] == bits) return slot;
  }
}

std::uint32_t RealNumberTable::SlotIndex::findIn(std::uint32_t part, std::uint64_t bits,
                                                 const std::uint64_t* keys) const {
  return probe(part, bits, keys, [](std::uint32_t) {});
}

inline std::uint32_t RealNumberTable::SlotIndex::findOrEnter(std::uint32_t part, std::uint64_t bits,
                                                             const std::uint64_t* keys,
                                                             std::uint32_t slot) {
  return probe(part, bits, keys,
               [&](std::uint32_t at) { entries_[at] = printOf(bits) | (std::uint64_t{slot} + 1); });
}

void RealNumberTable::SlotIndex::prefetchIn(std::uint32_t part, std::uint64_t bits) const {
  __builtin_prefetch(&entries_[home(bits, parts_[part])]);
}

void RealNumberTable::makeMerged() {
  mergedNumbers_.resize(mergedKeys_.size());
  // Made in the order their values came, side by side, each holding a
  // reference for every value of its slot besides the table's own: taking
  // them then touches neither the numbers nor memory of their own.
  ns::NumberRun run(mergedKeys_.size());  // at most
  for (std::size_t slot = 0; slot < mergedKeys_.size(); ++slot) {
    const std::uint64_t bits = mergedKeys_[slot];
    // Values the table made before keep their numbers.
    const std::size_t found = made_.empty() ? NotMade : find(bits);
    ns::Ref<ns::Number>& number = mergedNumbers_[slot];
    number = found != NotMade ? made_[found].number : run.real(std::bit_cast<double>(bits));
    // Counted apart: the count could be the number's own, for all the
    // compiler knows, and would be read again at each retain.
    const std::uint32_t count = mergedCounts_[slot];
    for (std::uint32_t i = 0; i < count; ++i) number->retain();
  }
}

void RealNumberTable::releaseMerged() noexcept {
  // The numbers were made long before and are out of the caches: each is
  // fetched a few slots ahead of its release.
  constexpr std::size_t ahead = 8;
  const std::size_t made = mergedNumbers_.size();
  for (std::size_t slot = 0; slot < made; ++slot) {
    if (slot + ahead < made)
      if (const ns::Number* later = mergedNumbers_[slot + ahead].get())
        __builtin_prefetch(later, 1);
    const ns::Ref<ns::Number> number = std::move(mergedNumbers_[slot]);
    for (std::uint32_t i = 0; i < mergedCounts_[slot]; ++i) number->release();
  }
  mergedKeys_ = {};
  mergedNumbers_ = {};
  mergedCounts_ = {};
  mergedIndex_.clear();
}

ns::Ref<ns::Number>* RealNumberTable::mergedNumber(std::uint64_t bits) {
  if (mergedIndex_.empty()) return nullptr;
  const std::uint32_t slot = mergedIndex_.find(bits, mergedKeys_.data());
  return slot == SlotIndex::none ? nullptr : &mergedNumbers_[slot];
}

void RealNumberTable::foldMerged() {
  for (std::size_t slot = 0; slot < mergedKeys_.size(); ++slot) {
    const std::uint64_t bits = mergedKeys_[slot];
    if (find(bits) == NotMade) insert(bits, mergedNumbers_[slot]);
  }
  releaseMerged();
}

std::size_t RealNumberTable::make(std::uint64_t bits, double value) {
  // A merged value has its number there: the table takes a share of it.
  const ns::Ref<ns::Number>* merged = mergedNumber(bits);
  return insert(bits, merged ? *merged : run_.real(value));
}

std::size_t RealNumberTable::insert(std::uint64_t bits, ns::Ref<ns::Number> number) {
  if (2 * (made_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slotOf(bits, slots_.size());
  while (slots_[i].made != 0) i = (i + 1) & mask;
  made_.push_back({bits, std::move(number)});
  slots_[i] = {bits, made_.size()};
  return made_.size() - 1;
}

void RealNumberTable::grow() {
  slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t m = 0; m < made_.size(); ++m) {
    std::size_t i = slotOf(made_[m].bits, slots_.size());
    while (slots_[i].made != 0) i = (i + 1) & mask;
    slots_[i] = {made_[m].bits, m + 1};
  }
}
