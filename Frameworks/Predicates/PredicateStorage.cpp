#include "Frameworks/Predicates/PredicateStorage.h"

constinit PredicateStorage::State PredicateStorage::state{};

void* PredicateStorage::allocateFresh(std::size_t size) {
  if (!pooled || size > largestCell) return ::operator new(size);
  const std::size_t cellBytes = bytesOfClass(classOf(size));
  if (static_cast<std::size_t>(state.end - state.next) < cellBytes) {
    // The rest of the old block is too small for this cell: it stays unused.
    // Blocks are kept for the run.
    state.next = static_cast<char*>(HugePages::allocate(blockBytes));
    state.end = state.next + blockBytes;
    ++state.blockCount;
  }
  void* cell = state.next;
  state.next += cellBytes;
  state.carved += cellBytes;
  return cell;
}

std::size_t PredicateStorage::bytesInUse() {
  std::size_t free = 0;
  for (std::size_t c = 0; c < classes; ++c)
    for (const FreeCell* cell = state.free[c]; cell; cell = cell->next) free += bytesOfClass(c);
  return state.carved - free;
}
