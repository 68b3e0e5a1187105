#include "Platform/Foundation/AddressTable.h"

#include <bit>

namespace ns {

std::size_t AddressTable::home(const void* address) const {
  // Fibonacci hashing: objects are 16-byte aligned, the high bits of the
  // product mix every bit of the address.
  const auto bits = reinterpret_cast<std::uintptr_t>(address);
  const int shift = 64 - std::countr_zero(slots_.size());
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift);
}

const AddressTable::Slot* AddressTable::find(const void* address) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(address);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.address == address) return &s;
    if (!s.address) return nullptr;
  }
}

AddressTable::Slot& AddressTable::slotFor(const void* address) {
  if (4 * (used_ + 1) > 3 * slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(address);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.address == address) return s;
    if (!s.address) {
      s.address = address;
      ++used_;
      return s;
    }
  }
}

void AddressTable::grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
  old.swap(slots_);
  used_ = 0;
  for (const Slot& s : old)
    if (s.address) slotFor(s.address) = s;
}

bool AddressTable::note(const void* address) {
  Slot& s = slotFor(address);
  if (s.noted) return false;
  s.noted = true;
  return true;
}

std::int64_t AddressTable::numberOf(const void* address) const {
  const Slot* s = find(address);
  return s ? s->number : NoNumber;
}

void AddressTable::setNumber(const void* address, std::int64_t number) {
  slotFor(address).number = number;
}

}  // namespace ns
