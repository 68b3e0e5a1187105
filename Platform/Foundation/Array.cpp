#include "Platform/Foundation/Array.h"

#include <algorithm>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/String.h"

namespace ns {

Class& Array::staticClass() {
  static Class& c = []() -> Class& {
    Class& k = Class::registerClass("NSArray", &Object::staticClass(), 0,
                                    [] { return Ref<Object>(make<Array>()); });
    k.addProtocol("RefCounting");
    return k;
  }();
  return c;
}

Class& Array::mutableStaticClass() {
  static Class& c = Class::registerClass("NSMutableArray", &staticClass(), 0, [] {
    return Ref<Object>(make<Array>(std::vector<Ref<Object>>{}, true));
  });
  return c;
}

static const ClassRegistrar arrayRegistrar{&Array::staticClass};
static const ClassRegistrar mutableArrayRegistrar{&Array::mutableStaticClass};

Class& Array::classObject() const { return mutable_ ? mutableStaticClass() : staticClass(); }

Ref<Array> Array::mutableArray(std::size_t capacity) {
  auto a = make<Array>(std::vector<Ref<Object>>{}, true);
  a->items_.reserve(capacity);
  return a;
}

Ref<Array> Array::with(std::initializer_list<Ref<Object>> items, bool isMutable) {
  return make<Array>(std::vector<Ref<Object>>(items), isMutable);
}

void Array::requireMutable() const {
  if (!mutable_)
    Exception::raise(InternalInconsistencyException, "mutating method sent to immutable object");
}

static void raiseRange(const char* op, std::size_t i, std::size_t n) {
  Exception::raise(RangeException, std::string("-[NSMutableArray ") + op + "]: index " +
                                       std::to_string(i) + " beyond bounds [0 .. " +
                                       std::to_string(n) + "]");
}

Object* Array::objectAtIndex(std::size_t i) const {
  if (i >= items_.size()) raiseRange("objectAtIndex:", i, items_.size());
  return items_[i].get();
}

std::uint64_t Array::indexOfObject(const Object* o) const {
  if (!o) return NotFound;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (ns::isEqual(items_[i].get(), o)) return i;
  return NotFound;
}

std::uint64_t Array::indexOfObjectIdenticalTo(const Object* o) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == o) return i;
  return NotFound;
}

void Array::addObject(Object* o) {
  requireMutable();
  if (!o)
    Exception::raise(InvalidArgumentException,
                     "-[NSMutableArray addObject:]: object cannot be nil");
  items_.emplace_back(o);
}

void Array::insertObjectAtIndex(Object* o, std::size_t i) {
  requireMutable();
  if (!o)
    Exception::raise(InvalidArgumentException,
                     "-[NSMutableArray insertObject:atIndex:]: object cannot be nil");
  if (i > items_.size()) raiseRange("insertObject:atIndex:", i, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), Ref<Object>(o));
}

void Array::removeObjectAtIndex(std::size_t i) {
  requireMutable();
  if (i >= items_.size()) raiseRange("removeObjectAtIndex:", i, items_.size());
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Array::removeLastObject() {
  requireMutable();
  if (items_.empty()) raiseRange("removeLastObject", 0, 0);
  items_.pop_back();
}

void Array::removeAllObjects() {
  requireMutable();
  items_.clear();
}

void Array::replaceObjectAtIndexWithObject(std::size_t i, Object* o) {
  requireMutable();
  if (!o)
    Exception::raise(InvalidArgumentException,
                     "-[NSMutableArray replaceObjectAtIndex:withObject:]: object cannot be nil");
  if (i >= items_.size()) raiseRange("replaceObjectAtIndex:withObject:", i, items_.size());
  items_[i] = Ref<Object>(o);
}

void Array::addObjectsFromArray(const Array& other) {
  requireMutable();
  const auto copyOf = other.items_;  // the argument may be the receiver
  items_.insert(items_.end(), copyOf.begin(), copyOf.end());
}

void Array::removeObjectsInRange(std::size_t location, std::size_t length) {
  requireMutable();
  if (location > items_.size() || length > items_.size() - location)
    raiseRange("removeObjectsInRange:", location + length, items_.size());
  const auto first = items_.begin() + static_cast<std::ptrdiff_t>(location);
  items_.erase(first, first + static_cast<std::ptrdiff_t>(length));
}

void Array::insertObjectsAtIndex(const std::vector<Ref<Object>>& objects, std::size_t i) {
  requireMutable();
  if (i > items_.size()) raiseRange("insertObjects:atIndex:", i, items_.size());
  for (const auto& o : objects)
    if (!o)
      Exception::raise(InvalidArgumentException,
                       "-[NSMutableArray insertObjects:atIndexes:]: object cannot be nil");
  const auto copyOf = objects;  // the argument may be the receiver's own list
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), copyOf.begin(), copyOf.end());
}

void Array::removeObjectsAtIndexes(const std::vector<std::size_t>& ascending) {
  requireMutable();
  for (std::size_t k = 0; k < ascending.size(); ++k) {
    if (ascending[k] >= items_.size())
      raiseRange("removeObjectsAtIndexes:", ascending[k], items_.size());
    if (k > 0 && ascending[k] <= ascending[k - 1])
      Exception::raise(InvalidArgumentException,
                       "-[NSMutableArray removeObjectsAtIndexes:]: indexes not ascending");
  }
  std::size_t out = 0, next = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (next < ascending.size() && ascending[next] == i) {
      ++next;
      continue;
    }
    if (out != i) items_[out] = std::move(items_[i]);
    ++out;
  }
  items_.resize(out);
}

void Array::sortUsing(const std::function<int(Object*, Object*)>& compare) {
  requireMutable();
  std::stable_sort(items_.begin(), items_.end(), [&](const Ref<Object>& a, const Ref<Object>& b) {
    return compare(a.get(), b.get()) < 0;
  });
}

bool Array::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* a = as<Array>(other);
  if (!a || a->items_.size() != items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!ns::isEqual(items_[i].get(), a->items_[i].get())) return false;
  return true;
}

std::string Array::description() const {
  const ContainerDescription scope(*this);
  if (scope.elided()) return "...";
  std::string out = "(";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) out += ", ";
    out += elementDescription(*items_[i]);
  }
  return out + ")";
}

Ref<Object> Array::copy() const {
  if (!mutable_) return Ref<Object>(const_cast<Array*>(this));
  return make<Array>(items_);
}

Ref<Object> Array::mutableCopy() const { return make<Array>(items_, true); }

Array::~Array() { ReleaseQueue().addAll(items_); }

}  // namespace ns
