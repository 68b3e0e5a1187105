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
// Fewer values have one table, which the caches hold (8 MB): there the
// passes that part the values would cost more than they save.
constexpr std::size_t partedFrom = std::size_t{1} << 19;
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

std::vector<std::uint32_t> RealNumberTable::merge(std::span<const double> values) {
  foldMerged();
  const std::size_t count = values.size();
  // Room for every value distinct: reserved, not touched, so that the keys
  // never move while the index reads them.
  mergedKeys_.reserve(count);
  mergedCounts_.reserve(count);
  const std::vector<std::uint32_t> order = mergedIndex_.reset(values);
  const std::uint64_t* const keys = mergedKeys_.data();
  std::vector<std::uint32_t> slots(count);
  // Part by part, so that the probes stay in one part's table; so the slots
  // come in the order of the parts, which is the values' order, roughly.
  std::size_t k = 0;
  for (std::uint32_t part = 0; part < mergedIndex_.parts(); ++part) {
    for (const std::size_t end = k + mergedIndex_.valuesIn(part); k < end; ++k) {
      if (order.empty() && k + indexAhead < end)
        mergedIndex_.prefetchIn(part, std::bit_cast<std::uint64_t>(values[k + indexAhead]));
      const std::size_t i = order.empty() ? k : order[k];
      const auto bits = std::bit_cast<std::uint64_t>(values[i]);
      std::uint32_t slot = 0;
      // The value before again (a chord's onset), whose slot is known, as it
      // is in the same part and before: no probe.
      if (i > 0 && bits == std::bit_cast<std::uint64_t>(values[i - 1])) {
        slot = slots[i - 1];
      } else {
        slot = mergedIndex_.findIn(part, bits, keys);
        if (slot == SlotIndex::none) {
          slot = static_cast<std::uint32_t>(mergedKeys_.size());
          mergedKeys_.push_back(bits);
          mergedCounts_.push_back(0);
          mergedIndex_.enterIn(part, slot, bits);
        }
      }
      slots[i] = slot;
      ++mergedCounts_[slot];
    }
  }
  makeMerged();
  return slots;
}

std::vector<std::uint32_t> RealNumberTable::SlotIndex::reset(std::span<const double> values) {
  low_ = high_ = scale_ = 0;
  if (values.size() < partedFrom) {
    // A power of two at least twice the values: most onsets are new to the
    // table and probe on to an empty entry, which a fuller table makes far.
    const auto count = static_cast<std::uint32_t>(values.size());
    const auto size =
        static_cast<std::uint32_t>(std::bit_ceil(std::max<std::size_t>(2 * count, 64)));
    parts_.assign(1, Part{0, size, count});
    entries_ = std::vector<std::uint64_t>(parts_[0].size, 0);
    return {};
  }
  bool finite = false;
  for (double value : values) {
    if (!std::isfinite(value)) continue;
    low_ = finite ? std::min(low_, value) : value;
    high_ = finite ? std::max(high_, value) : value;
    finite = true;
  }
  const std::size_t finiteParts = std::max<std::size_t>(1, values.size() / valuesPerPart);
  // 0 where the range is one value or too wide for a double: one part then.
  const double scale = static_cast<double>(finiteParts) / (high_ - low_);
  scale_ = std::isfinite(scale) ? scale : 0;
  parts_.assign(finiteParts + 1, Part{0, 0, 0});
  std::vector<std::uint32_t> parts(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) ++parts_[parts[i] = partOf(values[i])].values;
  // Each part's start of its values in the order, then of its table.
  std::vector<std::uint32_t> next(parts_.size());
  std::size_t placed = 0, entries = 0;
  bool onePart = false;
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    Part& part = parts_[p];
    onePart = onePart || part.values == values.size();
    next[p] = static_cast<std::uint32_t>(placed);
    placed += part.values;
    part.start = static_cast<std::uint32_t>(entries);
    part.size = 2 * part.values + 1;
    entries += part.size;
  }
  // Anew, so that an index cleared gives its memory back.
  entries_ = std::vector<std::uint64_t>(entries, 0);
  if (onePart) return {};
  std::vector<std::uint32_t> order(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    order[next[parts[i]]++] = static_cast<std::uint32_t>(i);
  return order;
}

void RealNumberTable::SlotIndex::clear() {
  parts_ = {};
  entries_ = {};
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

std::uint32_t RealNumberTable::SlotIndex::findIn(std::uint32_t part, std::uint64_t bits,
                                                 const std::uint64_t* keys) const {
  const Part& p = parts_[part];
  const std::uint32_t end = p.start + p.size;
  const std::uint64_t print = printOf(bits);
  for (std::uint32_t at = home(bits, p);; at = at + 1 == end ? p.start : at + 1) {
    const std::uint64_t entry = entries_[at];
    if (entry == 0) return none;
    const auto slot = static_cast<std::uint32_t>((entry & slotMask) - 1);
    if ((entry & ~slotMask) == print && keys[slot] == bits) return slot;
  }
}

void RealNumberTable::SlotIndex::prefetchIn(std::uint32_t part, std::uint64_t bits) const {
  __builtin_prefetch(&entries_[home(bits, parts_[part])]);
}

void RealNumberTable::SlotIndex::enterIn(std::uint32_t part, std::uint32_t slot,
                                         std::uint64_t bits) {
  const Part& p = parts_[part];
  const std::uint32_t end = p.start + p.size;
  std::uint32_t at = home(bits, p);
  while (entries_[at] != 0) at = at + 1 == end ? p.start : at + 1;
  entries_[at] = printOf(bits) | (std::uint64_t{slot} + 1);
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
