#pragma once
// What an archiver knows of each address it has met: whether the graph below
// it was noted, and the number it was written under. One open-addressing
// table of plain slots, so that a graph of a million objects costs a few
// large allocations instead of a node each; freeing the nodes of node-based
// tables left the heap riddled with small holes that slowed whatever was
// allocated and freed after the archive was made (a score decoded from it).
// Addresses are never null.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ns {

class AddressTable {
 public:
  static constexpr std::int64_t NoNumber = -1;

  // Marks the address noted; false when it was noted before.
  bool note(const void* address);
  // Whether the address was noted or written.
  bool knows(const void* address) const { return find(address) != nullptr; }
  // The number the address was written under, or NoNumber.
  std::int64_t numberOf(const void* address) const;
  void setNumber(const void* address, std::int64_t number);

 private:
  struct Slot {
    const void* address = nullptr;  // null: empty
    std::int64_t number = NoNumber;
    bool noted = false;
  };

  const Slot* find(const void* address) const;
  // The slot of the address, taken when the address is new.
  Slot& slotFor(const void* address);
  void grow();
  std::size_t home(const void* address) const;

  std::vector<Slot> slots_;  // a power of two long, at most three quarters used
  std::size_t used_ = 0;
};

}  // namespace ns
