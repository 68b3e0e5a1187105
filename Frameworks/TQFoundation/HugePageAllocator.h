#pragma once
// Containers of large data read or written all over: arrays of 2 MB and more
// are whole huge pages (ns::HugePages), smaller ones start at a cache line.

#include <cstddef>
#include <new>

#include "Platform/Foundation/HugePages.h"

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
    return static_cast<T*>(ns::HugePages::allocate(bytes));
  }

  void deallocate(T* p, std::size_t n) {
    if (huge(n * sizeof(T)))
      ns::HugePages::release(p);
    else
      ::operator delete(p, Line);
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr std::align_val_t Line{64};
  static bool huge(std::size_t bytes) { return bytes >= ns::HugePages::pageBytes; }
};
