#include "Application/RealNumberTable.h"

#include <bit>

namespace {

// Fibonacci hashing: the top bits of the product depend on every bit of the
// value (the low bits of a double are often all zero).
std::size_t slotOf(std::uint64_t bits, std::size_t size) {
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}

}  // namespace

ns::Number* RealNumberTable::numberFor(double value) {
  if (2 * (used_ + 1) > slots_.size()) grow();  // at most half full
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slotOf(bits, slots_.size());; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.number) {
      slot = {bits, ns::Number::withDouble(value)};
      ++used_;
      return slot.number.get();
    }
    if (slot.bits == bits) return slot.number.get();
  }
}

void RealNumberTable::grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (Slot& slot : old) {
    if (!slot.number) continue;
    std::size_t i = slotOf(slot.bits, slots_.size());
    while (slots_[i].number) i = (i + 1) & mask;
    slots_[i] = std::move(slot);
  }
}
