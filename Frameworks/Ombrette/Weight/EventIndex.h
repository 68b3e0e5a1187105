#pragma once
// A weight's events by the hash of their space, value and coordinates (the
// two zeros alike), in one flat table probed in place, so that adding an
// event asks whether an equal one is held without a walk of the list and
// without an allocation per event. The table holds its events.

#include <cstdint>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/TQFoundation/HugePageAllocator.h"

class EventIndex {
 public:
  void reserve(std::size_t count);
  void add(MatrixEvent& e);
  // Whether an event equal to e (isEqual) is held.
  bool holdsEqual(const MatrixEvent& e) const;

 private:
  // The upper half of an event's hash and its number among the held, plus
  // one (0: an empty slot). Eight bytes, so that a probe is one read.
  struct Slot {
    std::uint32_t tag;
    std::uint32_t number;
  };
  static std::uint64_t hashOf(const MatrixEvent& e);
  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  std::size_t home(std::uint64_t hash) const { return (hash * 0x9e3779b97f4a7c15u) >> shift_; }
  void place(std::uint64_t hash, std::uint32_t number);

  std::vector<Slot, HugePageAllocator<Slot>> slots_;
  std::vector<ns::Ref<MatrixEvent>> held_;
  std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> hashes_;
  // 64 minus the base-2 logarithm of the slot count.
  unsigned shift_ = 64;
};
