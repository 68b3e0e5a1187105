#include "Application/RealNumberTable.h"

#include <algorithm>
#include <bit>

namespace {

// Fibonacci hashing: the top bits of the product depend on every bit of the
// value (the low bits of a double are often all zero).
std::size_t slotOf(std::uint64_t bits, std::size_t size) {
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}

}  // namespace

ns::Number* RealNumberTable::numberFor(double value, Cursor& cursor) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::size_t near = std::min(cursor.last_ + 2, made_.size());
  for (std::size_t i = cursor.last_; i < near; ++i) {
    if (made_[i].bits == bits) {
      cursor.last_ = i;
      return made_[i].number.get();
    }
  }
  cursor.last_ = indexOf(bits, value);
  return made_[cursor.last_].number.get();
}

std::size_t RealNumberTable::indexOf(std::uint64_t bits, double value) {
  if (2 * (made_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slotOf(bits, slots_.size());; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.made == 0) {
      made_.push_back({bits, ns::Number::withDouble(value)});
      slot = {bits, made_.size()};
      return made_.size() - 1;
    }
    if (slot.bits == bits) return slot.made - 1;
  }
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
