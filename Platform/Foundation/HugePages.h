#pragma once
// Blocks of 2 MB and more as whole huge pages (aligned, rounded up and
// advised to the kernel), for memory read or written all over, so that such
// accesses stop paying a page walk of their own.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace ns {

class HugePages {
 public:
  static constexpr std::size_t pageBytes = std::size_t{1} << 21;

  // A block of at least that many bytes (rounded up to whole huge pages),
  // given back with release; raises std::bad_alloc.
  static void* allocate(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(-1) - pageBytes) throw std::bad_alloc();
    const std::size_t rounded = (bytes + pageBytes - 1) & ~(pageBytes - 1);
    void* p = std::aligned_alloc(pageBytes, rounded);
    if (!p) throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
  }
  static void release(void* block) noexcept { std::free(block); }
};

}  // namespace ns
