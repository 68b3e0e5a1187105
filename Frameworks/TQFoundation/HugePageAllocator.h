#pragma once
// Memory for large data read or written all over: blocks of 2 MB and more
// are whole huge pages (aligned, rounded up and advised to the kernel), so
// that such accesses stop paying a page walk of their own. HugePages hands
// out such blocks; HugePageAllocator serves containers with them, and
// smaller arrays with blocks that start at a cache line.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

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

template <class T>
class HugePageAllocator {
 public:
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (!huge(bytes)) return static_cast<T*>(::operator new(bytes, Line));
    return static_cast<T*>(HugePages::allocate(bytes));
  }

  void deallocate(T* p, std::size_t n) {
    if (huge(n * sizeof(T)))
      HugePages::release(p);
    else
      ::operator delete(p, Line);
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr std::align_val_t Line{64};
  static bool huge(std::size_t bytes) { return bytes >= HugePages::pageBytes; }
};
