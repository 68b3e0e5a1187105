#pragma once
// An allocator for large arrays read at random places: blocks of 2 MB and
// more are whole huge pages (aligned, rounded up and advised to the
// kernel), so that such reads stop paying a page walk of their own. Smaller
// blocks start at a cache line.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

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
    if (bytes > static_cast<std::size_t>(-1) - Huge) throw std::bad_alloc();
    const std::size_t rounded = (bytes + Huge - 1) & ~(Huge - 1);
    void* p = std::aligned_alloc(Huge, rounded);
    if (!p) throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }

  void deallocate(T* p, std::size_t n) {
    if (huge(n * sizeof(T)))
      std::free(p);
    else
      ::operator delete(p, Line);
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr std::align_val_t Line{64};
  static constexpr std::size_t Huge = std::size_t{1} << 21;
  static bool huge(std::size_t bytes) { return bytes >= Huge; }
};
