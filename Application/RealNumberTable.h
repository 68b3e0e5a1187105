#pragma once
// One immutable number for each distinct real value asked for: the importer's
// onsets, durations and tempos, which repeat across the parts of a score.
// Values are told apart by their bits, so 0.0 and -0.0 (and each NaN) keep
// numbers of their own. An open-addressing table of the numbers themselves:
// no allocation per value beyond its number.

#include <cstdint>
#include <vector>

#include "Platform/Foundation/Number.h"

class RealNumberTable {
 public:
  // The number of that value, made the first time it is asked for.
  ns::Number* numberFor(double value);

 private:
  void grow();

  struct Slot {
    std::uint64_t bits = 0;      // of the number's value
    ns::Ref<ns::Number> number;  // null in an empty slot
  };
  std::vector<Slot> slots_;  // a power of two long
  std::size_t used_ = 0;
};
