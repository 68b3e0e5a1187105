#pragma once
// The malloc heap behind the analysis records, whose release functions free
// with std::free: allocation that raises std::bad_alloc, a block freed on
// scope exit, and room grown by doubling. The room is read from the block
// itself, so an array of any malloc'd size may come in.

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace kernel {

template <class T>
T* allocate(std::uint64_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  void* p = count <= SIZE_MAX / sizeof(T) ? std::malloc(count * sizeof(T)) : nullptr;
  if (!p && count > 0) throw std::bad_alloc();
  return static_cast<T*>(p);
}

template <class T>
T* allocateZeroed(std::uint64_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (count == 0) return nullptr;
  void* p = count <= SIZE_MAX / sizeof(T) ? std::calloc(count, sizeof(T)) : nullptr;
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Block = std::unique_ptr<T[], Free>;

// Room for `needed` entries; the first `count` are kept.
template <class T>
T* withRoom(T* entries, std::uint64_t count, std::uint64_t needed) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (entries && malloc_usable_size(entries) / sizeof(T) >= needed) return entries;
  const std::uint64_t capacity = std::max<std::uint64_t>({needed, 2 * count, 8});
  if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
  void* p = std::realloc(entries, capacity * sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace kernel
