#pragma once
// Where predicates live: cells of a few fixed sizes carved from large blocks
// and reused through free lists, so that a score tree of a million notes is
// built and freed without a general-purpose allocation per predicate. Blocks
// are kept for the run and cells are reused by the next predicates made.
// Like reference counts, this belongs to the main thread. Sanitizer builds
// take every predicate from the ordinary heap, so that they watch each one.

#include <cstddef>

class PredicateStorage {
 public:
  static void* allocate(std::size_t size);
  static void release(void* cell, std::size_t size) noexcept;
  // Bytes of the cells that predicates hold now, and of the blocks taken
  // from the heap for them (figures for benchmarks).
  static std::size_t bytesInUse();
  static std::size_t bytesOfBlocks();
};
