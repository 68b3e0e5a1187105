#pragma once
// The children of a list predicate until they are asked for as an array:
// owning references in one cell of ns::ObjectPool, so that a note's list
// costs one small cell rather than an array object and its heap buffer.
// Appending, reading by index and handing the children over are all it does.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ObjectPool.h"

class ChildStore {
 public:
  ChildStore() = default;
  ChildStore(const ChildStore&) = delete;
  ChildStore& operator=(const ChildStore&) = delete;
  ~ChildStore() { clear(); }

  std::size_t size() const { return size_; }
  ns::Object* at(std::size_t index) const { return items_[index]; }
  // Room for that many children in all. Inline for a store without room
  // yet, which is how a builder meets every new list.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (items_ || capacity > maxCapacity) {
      move(capacity);
      return;
    }
    items_ = static_cast<ns::Object**>(ns::ObjectPool::allocate(capacity * sizeof(ns::Object*)));
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  // Appends a share of the object (not null).
  void push(ns::Object* object);
  // Appends the object (not null), taking over the caller's reference.
  void adopt(ns::Ref<ns::Object> object) {
    if (size_ == capacity_) grow();
    items_[size_++] = object.leak();
  }
  // The children as owning references, leaving the store empty.
  std::vector<ns::Ref<ns::Object>> take();
  void clear();

 private:
  static constexpr std::size_t maxCapacity = std::numeric_limits<std::uint32_t>::max();
  // Twice the room, four children at least.
  void grow();
  // Room for that many children, the ones there moved into it.
  void move(std::size_t capacity);

  ns::Object** items_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};
