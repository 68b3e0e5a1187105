// The older list vocabulary on every array (the TQList group). Refusals are
// silent: nil, out-of-range and absent arguments get fixed answers. Indices
// are 64-bit, so no array is too long for them.
#include <algorithm>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"

namespace ns {

Object* Array::objectAt(std::uint64_t i) const {
  return i < items_.size() ? items_[i].get() : nullptr;
}

std::uint64_t Array::indexOf(const Object* o) const { return indexOfObject(o); }

void Array::makeObjectsPerform(std::string_view selector) {
  const auto targets = items_;  // receivers may change the array
  for (const auto& t : targets) t->perform(selector);
}

void Array::makeObjectsPerformWith(std::string_view selector, Object* argument) {
  const auto targets = items_;
  const Ref<Object> arg(argument);
  for (const auto& t : targets) t->perform(selector, Args(&arg, 1));
}

std::uint32_t Array::capacity() const { return static_cast<std::uint32_t>(items_.size()); }

Array* Array::initCount(std::uint32_t n) {
  requireMutable();
  items_.clear();
  items_.reserve(n);
  return this;
}

Array* Array::nx_addObject(Object* o) {
  if (!o) return nullptr;
  addObject(o);
  return this;
}

Array* Array::appendList(const Array* list) {
  if (list) addObjectsFromArray(*list);
  return this;
}

Array* Array::insertObjectAt(Object* o, std::size_t i) {
  if (!o) return nullptr;
  insertObjectAtIndex(o, i);  // an index above the count raises NSRangeException
  return this;
}

Ref<Object> Array::removeObjectAt(std::uint64_t i) {
  if (i >= items_.size()) return nullptr;
  requireMutable();
  Ref<Object> removed = std::move(items_[i]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  return removed;
}

Ref<Object> Array::replaceObjectAtWith(std::uint64_t i, Object* o) {
  if (!o || i >= items_.size()) return nullptr;
  requireMutable();
  return std::exchange(items_[i], Ref<Object>(o));
}

Ref<Object> Array::replaceObjectWith(Object* oldObject, Object* newObject) {
  if (!oldObject || !newObject) return nullptr;
  const std::uint64_t i = indexOfObject(oldObject);
  if (i == NotFound) return nullptr;
  requireMutable();
  Ref<Object> answer(oldObject);  // stays valid should the array hold its last count
  items_[i] = Ref<Object>(newObject);
  return answer;
}

Ref<Object> Array::nx_removeObject(Object* o) {
  if (indexOfObject(o) == NotFound) return nullptr;
  requireMutable();
  Ref<Object> answer(o);
  std::erase_if(items_, [&](const Ref<Object>& e) { return ns::isEqual(e.get(), o); });
  return answer;
}

Array* Array::empty() {
  removeAllObjects();
  return this;
}

Array* Array::freeObjects() {
  removeAllObjects();
  return this;
}

Array* Array::swapObjectAtWith(std::uint64_t i, std::uint64_t j) {
  if (i >= items_.size() || j >= items_.size()) return this;
  requireMutable();
  std::swap(items_[i], items_[j]);
  return this;
}

Array* Array::addObjectIfAbsent(Object* o) {
  if (!o)
    Exception::raise(InvalidArgumentException,
                     "-[NSMutableArray addObjectIfAbsent:]: object cannot be nil");
  if (indexOfObject(o) == NotFound) addObject(o);
  return this;
}

}  // namespace ns
