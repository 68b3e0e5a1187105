#include "Platform/Foundation/Dictionary.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/String.h"

namespace ns {

Class& Dictionary::staticClass() {
  static Class& c = Class::registerClass("NSDictionary", &Object::staticClass(), 0,
                                         [] { return Ref<Object>(make<Dictionary>()); });
  return c;
}

Class& Dictionary::mutableStaticClass() {
  static Class& c = Class::registerClass("NSMutableDictionary", &staticClass(), 0,
                                         [] { return Ref<Object>(make<Dictionary>(true)); });
  return c;
}

static const ClassRegistrar dictionaryRegistrar{&Dictionary::staticClass};
static const ClassRegistrar mutableDictionaryRegistrar{&Dictionary::mutableStaticClass};

Class& Dictionary::classObject() const { return mutable_ ? mutableStaticClass() : staticClass(); }

Ref<Dictionary> Dictionary::with(std::initializer_list<Entry> entries, bool isMutable) {
  auto d = make<Dictionary>(true);
  for (const auto& [k, v] : entries) d->setObjectForKey(v.get(), k.get());
  d->mutable_ = isMutable;
  return d;
}

void Dictionary::requireMutable() const {
  if (!mutable_)
    Exception::raise(InternalInconsistencyException, "mutating method sent to immutable object");
}

Object* Dictionary::objectForKey(const Object* key) const {
  if (!key) return nullptr;
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : entries_[it->second].second.get();
}

Object* Dictionary::objectForKey(std::string_view key) const {
  return objectForKey(String::with(key).get());
}

void Dictionary::setObjectForKey(Object* object, Object* key) {
  requireMutable();
  if (!key)
    Exception::raise(InvalidArgumentException,
                     "-[NSMutableDictionary setObject:forKey:]: key cannot be nil");
  if (!object)
    Exception::raise(InvalidArgumentException,
                     "-[NSMutableDictionary setObject:forKey:]: object cannot be nil");
  Ref<Object> k(key);
  if (auto it = index_.find(k); it != index_.end()) {
    entries_[it->second].second = Ref<Object>(object);
    return;
  }
  if (const auto* s = as<String>(key); s && s->isMutable()) k = s->copy();
  index_.emplace(k, entries_.size());
  entries_.emplace_back(std::move(k), Ref<Object>(object));
}

void Dictionary::setObjectForKey(Object* object, std::string_view key) {
  setObjectForKey(object, String::with(key).get());
}

void Dictionary::removeObjectForKey(const Object* key) {
  requireMutable();
  if (!key) return;
  auto it = index_.find(key);
  if (it == index_.end()) return;
  const std::size_t pos = it->second;
  index_.erase(it);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
  for (auto& [k, p] : index_)
    if (p > pos) --p;
}

void Dictionary::removeAllObjects() {
  requireMutable();
  entries_.clear();
  index_.clear();
}

void Dictionary::addEntriesFromDictionary(const Dictionary& other) {
  const auto copyOf = other.entries_;
  for (const auto& [k, v] : copyOf) setObjectForKey(v.get(), k.get());
}

Ref<Array> Dictionary::allKeys() const {
  std::vector<Ref<Object>> keys;
  keys.reserve(entries_.size());
  for (const auto& e : entries_) keys.push_back(e.first);
  return make<Array>(std::move(keys));
}

Ref<Array> Dictionary::allValues() const {
  std::vector<Ref<Object>> values;
  values.reserve(entries_.size());
  for (const auto& e : entries_) values.push_back(e.second);
  return make<Array>(std::move(values));
}

bool Dictionary::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* d = as<Dictionary>(other);
  if (!d || d->count() != count()) return false;
  for (const auto& [k, v] : entries_)
    if (!ns::isEqual(v.get(), d->objectForKey(k.get()))) return false;
  return true;
}

std::string Dictionary::description() const {
  const ContainerDescription scope(*this);
  if (scope.elided()) return "...";
  std::string out = "{";
  for (const auto& [k, v] : entries_)
    out += elementDescription(*k) + " = " + elementDescription(*v) + "; ";
  return out + "}";
}

Ref<Object> Dictionary::copy() const {
  if (!mutable_) return Ref<Object>(const_cast<Dictionary*>(this));
  auto d = make<Dictionary>();
  d->entries_ = entries_;
  d->index_ = index_;
  return d;
}

Ref<Object> Dictionary::mutableCopy() const {
  auto d = make<Dictionary>(true);
  d->entries_ = entries_;
  d->index_ = index_;
  return d;
}

Dictionary::~Dictionary() {
  index_.clear();  // its keys are the entries' too
  ReleaseQueue queue;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    queue.add(it->second);
    queue.add(it->first);
  }
}

}  // namespace ns
