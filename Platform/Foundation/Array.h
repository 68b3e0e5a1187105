#pragma once
// The platform's array (NSArray) and mutable array (NSMutableArray), with the
// older list vocabulary added to every array (the TQList group, defined in
// ArrayTQList.cpp): fixed answers for nil, out-of-range and absent arguments.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Class.h"

namespace ns {

// The answer for an index that is not found: the largest signed integer.
inline constexpr std::uint64_t NotFound = 0x7FFFFFFFFFFFFFFFull;

class Array : public Object {
 public:
  static Class& staticClass();         // NSArray
  static Class& mutableStaticClass();  // NSMutableArray
  Class& classObject() const override;

  Array() = default;
  explicit Array(std::vector<Ref<Object>> items, bool isMutable = false)
      : mutable_(isMutable), items_(std::move(items)) {}
  ~Array() override;
  static Ref<Array> mutableArray(std::size_t capacity = 0);
  static Ref<Array> with(std::initializer_list<Ref<Object>> items, bool isMutable = false);

  bool isMutable() const { return mutable_; }
  const std::vector<Ref<Object>>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // Platform operations. objectAtIndex raises NSRangeException past the end.
  std::size_t count() const { return items_.size(); }
  Object* objectAtIndex(std::size_t i) const;
  Object* lastObject() const { return items_.empty() ? nullptr : items_.back().get(); }
  Object* firstObject() const { return items_.empty() ? nullptr : items_.front().get(); }
  std::uint64_t indexOfObject(const Object* o) const;  // by isEqual; NotFound when absent
  std::uint64_t indexOfObjectIdenticalTo(const Object* o) const;
  bool containsObject(const Object* o) const { return indexOfObject(o) != NotFound; }
  void addObject(Object* o);  // raises for null
  // Room for that many elements without growing (builders that know the count).
  void reserve(std::size_t capacity) { items_.reserve(capacity); }
  void insertObjectAtIndex(Object* o, std::size_t i);  // raises for null or i > count
  void removeObjectAtIndex(std::size_t i);             // raises past the end
  void removeLastObject();
  void removeAllObjects();
  void replaceObjectAtIndexWithObject(std::size_t i, Object* o);
  void addObjectsFromArray(const Array& other);
  // Bulk edits in one pass. Each checks its arguments before changing
  // anything: a range past the end, an index above count, or indexes that are
  // not strictly ascending below count raise NSRangeException.
  void removeObjectsInRange(std::size_t location, std::size_t length);
  void insertObjectsAtIndex(const std::vector<Ref<Object>>& objects, std::size_t i);
  void removeObjectsAtIndexes(const std::vector<std::size_t>& ascending);
  // Sorts in place by a three-way comparison (negative, 0, positive).
  void sortUsing(const std::function<int(Object*, Object*)>& compare);

  // The TQList group (older list vocabulary); see ArrayTQList.cpp.
  Object* objectAt(std::uint64_t i) const;
  std::uint64_t indexOf(const Object* o) const;
  void makeObjectsPerform(std::string_view selector);
  void makeObjectsPerformWith(std::string_view selector, Object* argument);
  Array* ref() {
    retain();
    return this;
  }
  void deRef() { release(); }
  void nxrelease() { release(); }

  std::uint32_t capacity() const;
  Array* initCount(std::uint32_t n);
  Array* nx_addObject(Object* o);
  Array* appendList(const Array* list);
  Array* insertObjectAt(Object* o, std::size_t i);
  Ref<Object> removeObjectAt(std::uint64_t i);
  Ref<Object> replaceObjectAtWith(std::uint64_t i, Object* o);
  Ref<Object> replaceObjectWith(Object* oldObject, Object* newObject);
  Ref<Object> nx_removeObject(Object* o);
  Array* empty();
  Array* freeObjects();
  Array* swapObjectAtWith(std::uint64_t i, std::uint64_t j);
  Array* addObjectIfAbsent(Object* o);

  // Archived in the platform's layout (ValueArchiving.cpp).
  void encodeWithCoder(Coder& coder) const override;
  Ref<Object> initWithCoder(Coder& coder) override;
  bool isEqual(const Object* other) const override;
  std::size_t hash() const override { return items_.size(); }
  std::string description() const override;
  Ref<Object> copy() const override;
  Ref<Object> mutableCopy() const override;

 private:
  void requireMutable() const;
  bool mutable_ = false;  // first, in the spare bytes of the object part
  std::vector<Ref<Object>> items_;
};

}  // namespace ns
