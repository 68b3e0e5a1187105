#include "Application/RealNumberTable.h"

#include <bit>

namespace {

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// Fibonacci hashing: the top bits of the product depend on every bit of the
// value (the low bits of a double are often all zero).
std::size_t slotOf(std::uint64_t bits, std::size_t size) {
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}

}  // namespace

ns::Number* RealNumberTable::numberFor(double value) {
  if (2 * (used_ + 1) > slots_.size()) grow();  // at most half full
  const std::uint64_t bits = bitsOf(value);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slotOf(bits, slots_.size());; i = (i + 1) & mask) {
    ns::Ref<ns::Number>& slot = slots_[i];
    if (!slot) {
      slot = ns::Number::withDouble(value);
      ++used_;
      return slot.get();
    }
    if (bitsOf(slot->doubleValue()) == bits) return slot.get();
  }
}

void RealNumberTable::grow() {
  std::vector<ns::Ref<ns::Number>> old(slots_.empty() ? 64 : 2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (ns::Ref<ns::Number>& number : old) {
    if (!number) continue;
    std::size_t i = slotOf(bitsOf(number->doubleValue()), slots_.size());
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = std::move(number);
  }
}
