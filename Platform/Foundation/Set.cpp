#include "Platform/Foundation/Set.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/String.h"

namespace ns {

Class& Set::staticClass() {
  static Class& c = Class::registerClass("NSSet", &Object::staticClass(), 0,
                                         [] { return Ref<Object>(make<Set>()); });
  return c;
}

Class& Set::mutableStaticClass() {
  static Class& c = Class::registerClass("NSMutableSet", &staticClass(), 0,
                                         [] { return Ref<Object>(make<Set>(true)); });
  return c;
}

static const ClassRegistrar setRegistrar{&Set::staticClass};
static const ClassRegistrar mutableSetRegistrar{&Set::mutableStaticClass};

Class& Set::classObject() const { return mutable_ ? mutableStaticClass() : staticClass(); }

void Set::requireMutable() const {
  if (!mutable_)
    Exception::raise(InternalInconsistencyException, "mutating method sent to immutable object");
}

Object* Set::member(const Object* o) const {
  if (!o) return nullptr;
  auto it = index_.find(o);
  return it == index_.end() ? nullptr : members_[it->second].get();
}

bool Set::containsObject(const Object* o) const { return member(o) != nullptr; }

void Set::addObject(Object* o) {
  requireMutable();
  if (!o)
    Exception::raise(InvalidArgumentException, "-[NSMutableSet addObject:]: object cannot be nil");
  Ref<Object> r(o);
  if (index_.count(r)) return;
  index_.emplace(r, members_.size());
  members_.push_back(std::move(r));
}

void Set::removeObject(const Object* o) {
  requireMutable();
  if (!o) return;
  auto it = index_.find(o);
  if (it == index_.end()) return;
  const std::size_t pos = it->second;
  index_.erase(it);
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(pos));
  for (auto& [k, p] : index_)
    if (p > pos) --p;
}

Ref<Array> Set::allObjects() const { return make<Array>(members_); }

bool Set::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* s = as<Set>(other);
  if (!s || s->count() != count()) return false;
  for (const auto& m : members_)
    if (!s->containsObject(m.get())) return false;
  return true;
}

std::string Set::description() const {
  const ContainerDescription scope(*this);
  if (scope.elided()) return "...";
  std::string out = "{(";
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i) out += ", ";
    out += elementDescription(*members_[i]);
  }
  return out + ")}";
}

Ref<Object> Set::copy() const {
  if (!mutable_) return Ref<Object>(const_cast<Set*>(this));
  auto s = make<Set>();
  s->members_ = members_;
  s->index_ = index_;
  return s;
}

Ref<Object> Set::mutableCopy() const {
  auto s = make<Set>(true);
  s->members_ = members_;
  s->index_ = index_;
  return s;
}

Set::~Set() {
  index_.clear();  // its members are members_' too
  ReleaseQueue().addAll(members_);
}

}  // namespace ns
