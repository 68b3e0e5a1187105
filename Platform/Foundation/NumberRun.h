#pragma once
// Makes many real numbers one after another, side by side in blocks of their
// own rather than in cells of the object pool. A reader that makes a number
// for each of many values at once (a score's onsets) then writes memory in
// order: cells taken from a free list that earlier trees gave back in any
// order would each wait on memory. Each number is an ordinary ns::Number
// (class, equality, archiving); a block is given back when its last number
// goes, from whichever thread. Checked builds make them in blocks too: the
// sanitizer then watches the blocks, a number used after its block went
// among them.

#include <cstddef>

#include "Platform/Foundation/Number.h"

namespace ns {

class NumberRun {
 public:
  // Blocks are sized for the numbers expected, so that the last one is no
  // larger than it needs to be; more may be made. Without an expected
  // count, or past it, each block is twice the one before, from 4 kB up
  // to the largest.
  explicit NumberRun(std::size_t expected = 0) : expected_(expected) {}
  NumberRun(const NumberRun&) = delete;
  NumberRun& operator=(const NumberRun&) = delete;
  // Lets go of the block being filled: it goes with its last number.
  ~NumberRun() { leaveBlock(); }

  // A real number ('d', as Number::withDouble) of the value.
  Ref<Number> real(double value);

 private:
  void leaveBlock() noexcept;

  std::size_t expected_;      // numbers still expected
  void* block_ = nullptr;     // the block being filled
  std::size_t capacity_ = 0;  // its numbers
  std::size_t used_ = 0;      // numbers made in it
};

}  // namespace ns
