#pragma once
// One immutable number for each distinct real value asked for: the importer's
// onsets, durations and tempos, which repeat across the parts of a score.
// Values are told apart by their bits, so 0.0 and -0.0 (and each NaN) keep
// numbers of their own.
//
// The numbers are kept in the order they were made, found by an
// open-addressing table of their indices. A cursor remembers where one kind
// of value was found last: asked for again, or for the value made right after
// it (the onsets of a part that sounds with a part read before it), the
// number is had without the table, whose probes land anywhere in it and miss
// the caches once a score's tree has filled them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Foundation/Number.h"

class RealNumberTable {
 public:
  // Where a run of lookups of one kind was last; any cursor serves any
  // table, only the speed differs.
  class Cursor {
    friend class RealNumberTable;
    std::size_t last_ = 0;
  };

  // The number of that value, made the first time it is asked for.
  ns::Number* numberFor(double value, Cursor& cursor);

 private:
  // The index in made order of the value's number, made when missing.
  std::size_t indexOf(std::uint64_t bits, double value);
  void grow();

  struct Made {
    std::uint64_t bits;  // of the number's value
    ns::Ref<ns::Number> number;
  };
  struct Slot {
    std::uint64_t bits = 0;
    std::size_t made = 0;  // the index plus one; 0 in an empty slot
  };
  std::vector<Made> made_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
};
