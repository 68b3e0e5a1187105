#pragma once
// Where predicates live: cells of a few fixed sizes carved from large blocks
// and reused through free lists, so that a score tree of a million notes is
// built and freed without a general-purpose allocation per predicate. Blocks
// are kept for the run and cells are reused by the next predicates made. A
// block is one huge page: building and freeing a tree walk its cells, and
// with small pages every hundred cells or so would cost a page walk.
// Like reference counts, this belongs to the main thread. Sanitizer builds
// take every predicate from the ordinary heap, so that they watch each one.
// Taking and giving back a cell of a free list is inline: it is what a tree
// of a million notes does some seven million times each way.

#include <cstddef>
#include <new>

#include "Frameworks/TQFoundation/HugePageAllocator.h"

class PredicateStorage {
 public:
  static void* allocate(std::size_t size) {
    if (pooled && size <= largestCell) {
      const std::size_t c = classOf(size);
      if (FreeCell* cell = state.free[c]) {
        state.free[c] = cell->next;
        return cell;
      }
    }
    return allocateFresh(size);
  }
  static void release(void* cell, std::size_t size) noexcept {
    if (!pooled || size > largestCell) {
      ::operator delete(cell);
      return;
    }
    const std::size_t c = classOf(size);
    state.free[c] = new (cell) FreeCell{state.free[c]};
  }
  // Bytes of the cells that predicates hold now, and of the blocks taken
  // from the heap for them (figures for benchmarks). The first walks the
  // free lists: counting on every step would put a chain of dependent
  // memory updates on the way of every tree built and freed.
  static std::size_t bytesInUse();
  static std::size_t bytesOfBlocks() { return state.blockCount * blockBytes; }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool pooled = false;
#else
  static constexpr bool pooled = true;
#endif
#else
  static constexpr bool pooled = true;
#endif
  static constexpr std::size_t granule = 8;        // pointers and 64-bit numbers: 8-byte aligned
  static constexpr std::size_t largestCell = 256;  // bigger objects go to the heap
  static constexpr std::size_t classes = largestCell / granule;
  static constexpr std::size_t blockBytes = HugePages::pageBytes;

  struct FreeCell {
    FreeCell* next;
  };
  // Constant-initialised with nothing to destroy, so that it is there
  // before and after every other static object.
  struct State {
    FreeCell* free[classes];
    char* next;  // the unused rest of the newest block
    char* end;
    std::size_t carved;  // bytes of the cells cut from blocks so far
    std::size_t blockCount;
  };

  static constexpr std::size_t classOf(std::size_t size) {
    return (size + granule - 1) / granule - 1;
  }
  static constexpr std::size_t bytesOfClass(std::size_t c) { return (c + 1) * granule; }
  // A cell from the newest block (a new block when it is used up), or from
  // the heap for objects bigger than a cell or in sanitizer builds.
  static void* allocateFresh(std::size_t size);

  static State state;
};
