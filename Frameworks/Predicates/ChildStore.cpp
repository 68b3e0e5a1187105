#include "Frameworks/Predicates/ChildStore.h"

#include <algorithm>
#include <limits>

#include "Frameworks/Predicates/PredicateStorage.h"
#include "Platform/Foundation/Exception.h"

void ChildStore::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  if (capacity > std::numeric_limits<std::uint32_t>::max())
    ns::Exception::raise(ns::RangeException, "a list of more than 2^32 - 1 children");
  auto** items =
      static_cast<ns::Object**>(PredicateStorage::allocate(capacity * sizeof(ns::Object*)));
  std::copy_n(items_, size_, items);
  if (items_) PredicateStorage::release(items_, capacity_ * sizeof(ns::Object*));
  items_ = items;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void ChildStore::push(ns::Object* object) {
  if (size_ == capacity_) reserve(std::max<std::size_t>(4, 2 * std::size_t{capacity_}));
  object->retain();
  items_[size_++] = object;
}

std::vector<ns::Ref<ns::Object>> ChildStore::take() {
  std::vector<ns::Ref<ns::Object>> taken;
  taken.reserve(size_);
  for (std::uint32_t i = 0; i < size_; ++i) taken.push_back(ns::Ref<ns::Object>::adopt(items_[i]));
  size_ = 0;
  clear();
  return taken;
}

void ChildStore::clear() {
  // Freeing a large tree waits on memory: the children a few steps ahead are
  // fetched while this one is released.
  constexpr std::uint32_t ahead = 8;
  for (std::uint32_t i = 0; i < size_; ++i) {
    if (i + ahead < size_) __builtin_prefetch(items_[i + ahead], 1);
    items_[i]->release();
  }
  size_ = 0;
  if (items_) PredicateStorage::release(items_, capacity_ * sizeof(ns::Object*));
  items_ = nullptr;
  capacity_ = 0;
}
