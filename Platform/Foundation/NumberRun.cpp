#include "Platform/Foundation/NumberRun.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ns {

namespace {

// A block's head, at the start of its bytes; the numbers follow. Its count
// starts at every number the block can hold plus the run's own hold, so
// that making a number changes nothing shared: the run takes off the
// numbers it did not make when it leaves the block.
struct Block {
  // Blocks start on a multiple of it, so that a number finds its block's
  // head by masking; a block is at most that long.
  static constexpr std::size_t alignment = 64 * 1024;
  static constexpr std::size_t first = 16;  // the first number's offset
  static constexpr std::size_t mostNumbers = (alignment - first) / sizeof(Number);
  static constexpr std::size_t fewestNumbers = (4096 - first) / sizeof(Number);

  std::atomic<std::size_t> live;

  explicit Block(std::size_t capacity) : live(capacity + 1) {}
  static Block* make(std::size_t capacity) {
    void* bytes = nullptr;
    if (posix_memalign(&bytes, alignment, first + capacity * sizeof(Number)) != 0)
      throw std::bad_alloc();
    return ::new (bytes) Block(capacity);
  }
  static Block* of(void* cell) {
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(cell) & ~(alignment - 1));
  }
  void* cell(std::size_t index) {
    return reinterpret_cast<char*>(this) + first + index * sizeof(Number);
  }
  void leave(std::size_t count) noexcept {
    if (live.fetch_sub(count, std::memory_order_acq_rel) == count) {
      this->~Block();
      std::free(this);
    }
  }
};
static_assert(sizeof(Block) <= Block::first);
static_assert(alignof(Number) <= Block::first);

// A number whose cell belongs to a block: it gives the cell back there.
class NumberInBlock final : public Number {
 public:
  static void operator delete(void* cell, std::size_t) noexcept { Block::of(cell)->leave(1); }
};
static_assert(sizeof(NumberInBlock) == sizeof(Number));

}  // namespace

Ref<Number> NumberRun::real(double value) {
  if (!block_ || used_ == capacity_) {
    leaveBlock();
    capacity_ = expected_ > 0 ? std::min(expected_, Block::mostNumbers)
                              : std::clamp(2 * capacity_, Block::fewestNumbers, Block::mostNumbers);
    block_ = Block::make(capacity_);
    used_ = 0;
  }
  if (expected_ > 0) --expected_;
  Number* n = ::new (static_cast<Block*>(block_)->cell(used_++)) NumberInBlock();
  n->holdReal('d', value);
  return Ref<Number>::adopt(n);
}

void NumberRun::leaveBlock() noexcept {
  if (!block_) return;
  // The cells not used, and the run's hold.
  static_cast<Block*>(block_)->leave(capacity_ - used_ + 1);
  block_ = nullptr;
}

}  // namespace ns
