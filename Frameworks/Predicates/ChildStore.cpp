#include "Frameworks/Predicates/ChildStore.h"

#include <algorithm>

#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/Exception.h"

void ChildStore::move(std::size_t capacity) {
  if (capacity > maxCapacity)
    ns::Exception::raise(ns::RangeException, "a list of more than 2^32 - 1 children");
  auto** items =
      static_cast<ns::Object**>(ns::ObjectPool::allocate(capacity * sizeof(ns::Object*)));
  std::copy_n(items_, size_, items);
  if (items_) ns::ObjectPool::release(items_, capacity_ * sizeof(ns::Object*));
  items_ = items;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void ChildStore::push(ns::Object* object) {
  object->retain();
  adopt(ns::Ref<ns::Object>::adopt(object));
}

void ChildStore::grow() { reserve(std::max<std::size_t>(4, 2 * std::size_t{capacity_})); }

std::vector<ns::Ref<ns::Object>> ChildStore::take() {
  std::vector<ns::Ref<ns::Object>> taken;
  taken.reserve(size_);
  for (std::uint32_t i = 0; i < size_; ++i) taken.push_back(ns::Ref<ns::Object>::adopt(items_[i]));
  size_ = 0;
  clear();
  return taken;
}

namespace {

// Drops the store's share of a child. A child of one of the two plain
// predicate classes that only the store holds, and that was never weakly
// referenced, is ended by that class's endUnshared, inline, which is most
// of the cost of freeing a score tree; any other child is released. Its end
// tag, beside its count, says both, where its type record is two loads
// further and the weak flag one more test.
void releaseChild(ns::Object* child) {
  if (child->retainCount() == 1) {
    switch (child->endTag()) {
      case SimplePredicate::endTagValue:
        SimplePredicate::endUnshared(static_cast<SimplePredicate*>(child));
        return;
      case CompoundPredicate::endTagValue:
        CompoundPredicate::endUnshared(static_cast<CompoundPredicate*>(child));
        return;
      default:
        break;
    }
  }
  child->release();
}

}  // namespace

void ChildStore::clear() {
  // Freeing a large tree waits on memory: the children a few steps ahead are
  // fetched while this one is released, each with the cells made after it (a
  // list's own children and their store, when a reader built it). In a tree
  // built from cells an earlier tree gave back, those lie some lines further
  // on, hence the reach.
  constexpr std::uint32_t ahead = 16;
  constexpr int neighbourhood = 8;  // cache lines
  // Read once: releasing a child cannot change this store, but the compiler
  // would read them again after every call it cannot see into.
  ns::Object** const items = items_;
  const std::uint32_t size = size_;
  for (std::uint32_t i = 0; i < size; ++i) {
    // Its count first, further ahead; the cells after it only for a child
    // this store alone holds: a list that shares its children (a search's
    // answer) just counts them down.
    if (i + 2 * ahead < size) __builtin_prefetch(items[i + 2 * ahead], 1);
    if (i + ahead < size) {
      const ns::Object* next = items[i + ahead];
      if (next->retainCount() == 1) {
        const auto* bytes = reinterpret_cast<const char*>(next);
        // Unrolled: as a loop, the seven cost some thirty instructions a
        // child, as many as ending a plain one.
#pragma GCC unroll 8
        for (int line = 1; line < neighbourhood; ++line) __builtin_prefetch(bytes + 64 * line, 1);
      }
    }
    releaseChild(items[i]);
  }
  size_ = 0;
  if (items_) ns::ObjectPool::release(items_, capacity_ * sizeof(ns::Object*));
  items_ = nullptr;
  capacity_ = 0;
}
