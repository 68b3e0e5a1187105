#pragma once
// The sorted collection of the system: a wrapped mutable array of elements
// that declare Ordering, with a flag saying whether the array is known to be
// in ascending order. A new list appends in arrival order until sort orders
// it; from then on additions are inserted at their place (a linear scan from
// the front: a new element goes before the first one not smaller than it).
//
// Every operation the list does not implement itself is passed to the array
// and clears the flag, also those that only read (lastObject, indexOf...):
// dynamically through forwardInvocation, statically through the forwarding
// members below. Changes made through myArray() bypass the flag.
//
// Archive (version 2): the array as one object, then the flag as "c".
// Versions 0 and 1, written by the older system, hold an old list, which is
// read through ListReader and then sorted.

#include <cstdint>
#include <string_view>

#include "Frameworks/TQFoundation/TqRefCountObject.h"
#include "Platform/Foundation/Array.h"

class OrderedList : public TqRefCountObject {
  NS_CLASS(OrderedList)
 public:
  OrderedList();

  // A new list with an empty array of that capacity; always an OrderedList.
  static ns::Ref<OrderedList> arrayWithCapacity(std::uint32_t capacity);
  OrderedList* initWithCapacity(std::uint32_t capacity);
  OrderedList* initCount(std::uint32_t capacity) { return initWithCapacity(capacity); }

  // A new list of the receiver's class over a mutable copy of the array (the
  // elements are shared); sorted when the receiver is.
  ns::Ref<OrderedList> sortedCopy() const;
  ns::Ref<OrderedList> sortedCopyWithZone(ns::Object* zone) const { return sortedCopy(); }
  ns::Ref<ns::Object> copy() const override { return sortedCopy(); }
  ns::Ref<ns::Object> mutableCopy() const override { return sortedCopy(); }

  void setMySuper(ns::Array* array);
  ns::Array* myArray() const { return mysuper_.get(); }

  // Adding. Objects without Ordering (null included) are refused with null.
  // nx_addObject answers the array while unsorted, the list while sorted.
  ns::Object* nx_addObject(ns::Object* o);
  void addObject(ns::Object* o) { nx_addObject(o); }
  OrderedList* appendList(const ns::Array* list);
  OrderedList* appendList(const OrderedList* list) {
    return appendList(list ? list->myArray() : nullptr);
  }
  OrderedList* addObjectIfAbsent(ns::Object* o);

  // Placing at a position; each clears the flag when it succeeds and first
  // logs a debug trace ("insert ...", "replaceAt ...", "replaceWith ...").
  // Indices are 64-bit, like the array's, so none is cut to another element.
  OrderedList* insertObjectAt(ns::Object* o, std::uint64_t index);
  ns::Ref<ns::Object> replaceObjectAtWith(std::uint64_t index, ns::Object* o);
  ns::Ref<ns::Object> replaceObjectWith(ns::Object* oldObject, ns::Object* newObject);

  // Reading and removing; the flag is kept.
  std::uint64_t count() const { return mysuper_->count(); }
  ns::Object* objectAtIndex(std::uint64_t i) const { return mysuper_->objectAtIndex(i); }
  ns::Object* objectAt(std::uint64_t i) const { return mysuper_->objectAt(i); }
  std::uint64_t indexOfObject(const ns::Object* o) const { return mysuper_->indexOfObject(o); }
  void removeAllObjects() { mysuper_->removeAllObjects(); }
  void removeLastObject() { mysuper_->removeLastObject(); }
  void removeObjectAtIndex(std::uint64_t i) { mysuper_->removeObjectAtIndex(i); }

  // Sending to all elements; clears the flag.
  void makeObjectsPerformSelector(std::string_view selector);
  void makeObjectsPerformSelectorWithObject(std::string_view selector, ns::Object* argument);

  // Order.
  OrderedList* sort();
  OrderedList* sortDone();
  bool isSorted() const { return isSorted_; }
  OrderedList* sortAndClean();
  // False when either index is not below the count (a negative one included).
  bool lessThan(std::int64_t i, std::int64_t j) const;

  // Forwarded to the array; each clears the flag.
  ns::Object* lastObject() { return forwarded().lastObject(); }
  ns::Object* firstObject() { return forwarded().firstObject(); }
  std::uint64_t indexOf(const ns::Object* o) { return forwarded().indexOf(o); }
  bool containsObject(const ns::Object* o) { return forwarded().containsObject(o); }
  ns::Ref<ns::Object> removeObjectAt(std::uint64_t i) { return forwarded().removeObjectAt(i); }
  ns::Ref<ns::Object> nx_removeObject(ns::Object* o) { return forwarded().nx_removeObject(o); }
  void empty() { forwarded().empty(); }
  void freeObjects() { forwarded().freeObjects(); }
  void swapObjectAtWith(std::uint64_t i, std::uint64_t j) { forwarded().swapObjectAtWith(i, j); }

  bool respondsTo(std::string_view selector) const override;
  ns::Ref<ns::Object> forwardInvocation(std::string_view selector, ns::Args args) override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;
  std::string description() const override { return mysuper_->description(); }

 private:
  ns::Array& forwarded() {
    isSorted_ = false;
    return *mysuper_;
  }

  ns::Ref<ns::Array> mysuper_;
  bool isSorted_ = false;
};
