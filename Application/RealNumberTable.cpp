#include "Application/RealNumberTable.h"

#include <algorithm>
#include <bit>

namespace {

// Fibonacci hashing: the top bits of the product depend on every bit of the
// value (the low bits of a double are often all zero).
std::size_t slotOf(std::uint64_t bits, std::size_t size) {
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}

// The halves of an entry of a slot index: the slot plus one, and the print
// of its value's bits.
constexpr std::uint64_t slotMask = 0xFFFFFFFFu;
std::uint64_t printOf(std::uint64_t bits) { return (bits ^ (bits >> 32)) << 32; }

// The merge's index is larger than the caches: its entries are fetched this
// many values ahead, so that their misses overlap.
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
  cursor.last_ = indexOf(bits, value);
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
  mergedIndex_.reset(count);
  const std::uint64_t* const keys = mergedKeys_.data();
  std::vector<std::uint32_t> slots(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i + indexAhead < count)
      mergedIndex_.prefetch(std::bit_cast<std::uint64_t>(values[i + indexAhead]));
    const auto bits = std::bit_cast<std::uint64_t>(values[i]);
    std::uint32_t slot = 0;
    // The value before again (a chord's onset): no probe.
    if (i > 0 && bits == std::bit_cast<std::uint64_t>(values[i - 1])) {
      slot = slots[i - 1];
    } else {
      slot = mergedIndex_.find(bits, keys);
      if (slot == SlotIndex::none) {
        slot = static_cast<std::uint32_t>(mergedKeys_.size());
        mergedKeys_.push_back(bits);
        mergedCounts_.push_back(0);
        mergedIndex_.enter(slot, keys);
      }
    }
    slots[i] = slot;
    ++mergedCounts_[slot];
  }
  makeMerged();
  return slots;
}

void RealNumberTable::SlotIndex::reset(std::size_t slots) {
  // Anew, so that an index reset to nothing gives its memory back.
  entries_ = std::vector<std::uint64_t>(
      slots == 0 ? 0 : std::bit_ceil(std::max<std::size_t>(2 * slots, 64)), 0);
}

std::size_t RealNumberTable::SlotIndex::home(std::uint64_t bits) const {
  return slotOf(bits, entries_.size());
}

void RealNumberTable::SlotIndex::prefetch(std::uint64_t bits) const {
  __builtin_prefetch(&entries_[home(bits)]);
}

std::uint32_t RealNumberTable::SlotIndex::find(std::uint64_t bits,
                                               const std::uint64_t* keys) const {
  const std::size_t mask = entries_.size() - 1;
  const std::uint64_t print = printOf(bits);
  for (std::size_t at = home(bits);; at = (at + 1) & mask) {
    const std::uint64_t entry = entries_[at];
    if (entry == 0) return none;
    const auto slot = static_cast<std::uint32_t>((entry & slotMask) - 1);
    if ((entry & ~slotMask) == print && keys[slot] == bits) return slot;
  }
}

void RealNumberTable::SlotIndex::enter(std::uint32_t slot, const std::uint64_t* keys) {
  const std::size_t mask = entries_.size() - 1;
  std::size_t at = home(keys[slot]);
  while (entries_[at] != 0) at = (at + 1) & mask;
  entries_[at] = printOf(keys[slot]) | (std::uint64_t{slot} + 1);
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
  mergedIndex_.reset(0);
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

std::size_t RealNumberTable::find(std::uint64_t bits) const {
  if (slots_.empty()) return NotMade;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slotOf(bits, slots_.size());; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.made == 0) return NotMade;
    if (slot.bits == bits) return slot.made - 1;
  }
}

std::size_t RealNumberTable::indexOf(std::uint64_t bits, double value) {
  const std::size_t found = find(bits);
  if (found != NotMade) return found;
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
