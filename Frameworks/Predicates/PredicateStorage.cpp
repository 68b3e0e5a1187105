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
  state.inUse += cellBytes;
  return cell;
}
