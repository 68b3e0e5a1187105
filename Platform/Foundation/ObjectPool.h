#pragma once
// Where objects and other small records live: cells in multiples of eight
// bytes up to 256, carved from blocks of one huge page and reused through one
// free list per size, so that the millions of small objects of a score tree
// or a motif analysis are made and freed without a general-purpose
// allocation each. Blocks are kept for the run: freed cells go to the next
// cells made, not back to the system. Each thread has its own lists; a cell
// freed on another thread joins the freeing thread's lists, and the lists of
// a thread that ends go to the next thread that runs short. Checked builds
// (NS_CHECKED_RUNTIME) take every cell from the ordinary heap, so that the
// sanitizer watches each one. Taking and giving back a cell is inline.

#include <cstddef>
#include <new>

#include "Platform/Foundation/CheckedRuntime.h"

namespace ns {

class ObjectPool {
 public:
  static constexpr std::size_t largestCell = 256;  // bigger ones come from the heap

  // A cell of at least size bytes (size > 0), aligned to 16 when size is a multiple of
  // 16 (so any object's alignment is met), else to 8; raises std::bad_alloc.
  static void* allocate(std::size_t size) {
    if (pooled && size <= largestCell) {
      const std::size_t c = classOf(size);
      if (FreeCell* cell = state_.free[c]) {
        // Freed cells are seldom in the caches by the time they are reused:
        // fetching the next one now saves waiting for it on the next call.
        __builtin_prefetch(state_.free[c] = cell->next, 1);
        return cell;
      }
    }
    return allocateFresh(size);
  }
  // Gives back a cell of allocate with the size it was asked for.
  static void release(void* cell, std::size_t size) noexcept {
    if (!pooled || size > largestCell) {
      ::operator delete(cell);
      return;
    }
    const std::size_t c = classOf(size);
    state_.free[c] = new (cell) FreeCell{state_.free[c]};
  }

  // Figures for benchmarks and tests. The bytes of the cells this thread
  // carved or took over and has not freed: on a program whose objects stay
  // on their thread, what it holds now. It walks the free lists: counting
  // on every step would put a chain of dependent memory updates on the way
  // of every object made and freed.
  static std::size_t bytesInUse();
  // The bytes of the blocks taken from the heap by all threads.
  static std::size_t bytesOfBlocks();

 private:
#ifdef NS_CHECKED_RUNTIME
  static constexpr bool pooled = false;
#else
  static constexpr bool pooled = true;
#endif
  static constexpr std::size_t granule = 8;
  static constexpr std::size_t classes = largestCell / granule;

  struct FreeCell {
    FreeCell* next;
  };
  // Constant-initialised with nothing to destroy, so that it is there
  // before and after every other object of its thread, and reached without
  // a call.
  struct State {
    FreeCell* free[classes];
    // The unused middle of the newest block: cells of an odd number of
    // granules are cut from its low end, the others from its high end, which
    // keeps them on 16 bytes with no gap.
    char* low;
    char* high;
    std::size_t carved;  // bytes of the cells this thread carved or took over
    bool enrolled;       // its lists are handed on when the thread ends
    bool retired;        // they were: cells freed later stay with the thread
  };
  friend class ObjectPoolHandover;

  static constexpr std::size_t classOf(std::size_t size) {
    return (size + granule - 1) / granule - 1;
  }
  static constexpr std::size_t bytesOfClass(std::size_t c) { return (c + 1) * granule; }
  // A cell when the list is empty: from the cells of an ended thread, else
  // from the newest block (a new block when it is used up), or from the heap
  // for bigger cells and in checked builds.
  static void* allocateFresh(std::size_t size);

  static thread_local constinit State state_ __attribute__((tls_model("initial-exec")));
};

}  // namespace ns
