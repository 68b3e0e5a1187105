#include "Platform/Foundation/KeyedArchiver.h"

#include <cstring>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyedValues.h"
#include "Platform/Foundation/Null.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/Set.h"
#include "Platform/Foundation/String.h"

namespace ns {

NS_REGISTER_CLASS_FULL(KeyedArchiver, "NSKeyedArchiver", Object, 0, NS_FACTORY(KeyedArchiver),
                       NS_NO_SETUP)

Ref<Data> KeyedArchiver::archivedDataWithRootObject(const Object* root) {
  return Data::with(
      PropertyList::write(archivedPropertyListWithRootObject(root).get(), PropertyListFormat::Xml));
}

Ref<Dictionary> KeyedArchiver::archivedPropertyListWithRootObject(const Object* root,
                                                                  std::string_view rootKey) {
  auto archiver = make<KeyedArchiver>();
  archiver->encodeObjectForKey(root, rootKey);
  return archiver->propertyList();
}

Ref<Dictionary> KeyedArchiver::uid(std::int64_t n) {
  return Dictionary::with({{String::with("CF$UID"), Number::withLongLong(n)}});
}

std::optional<std::int64_t> KeyedArchiver::uidValue(const Object* o) {
  const auto* d = as<Dictionary>(o);
  if (!d || d->count() != 1) return std::nullopt;
  const auto* n = as<Number>(d->objectForKey("CF$UID"));
  if (!n || n->isReal()) return std::nullopt;
  return n->longLongValue();
}

KeyedArchiver::KeyedArchiver() {
  objects_->addObject(String::with("$null").get());
  frames_.push_back({top_.get()});
}

void KeyedArchiver::notDecoding() {
  Exception::raise(InvalidArgumentException, "a keyed archiver does not decode");
}

Ref<Dictionary> KeyedArchiver::propertyList() const {
  auto archive = Dictionary::mutableDictionary();
  archive->setObjectForKey(String::with("NSKeyedArchiver").get(), "$archiver");
  archive->setObjectForKey(Number::withInt(100000).get(), "$version");
  archive->setObjectForKey(top_.get(), "$top");
  archive->setObjectForKey(objects_.get(), "$objects");
  return archive;
}

void KeyedArchiver::put(Object* value, std::string_view key) {
  frames_.back().dict->setObjectForKey(value, key);
}

std::string KeyedArchiver::nextKey() { return "$" + std::to_string(frames_.back().next++); }

void KeyedArchiver::encodeObjectForKey(const Object* object, std::string_view key) {
  put(reference(object).get(), key);
}

void KeyedArchiver::encodeInt64ForKey(std::int64_t value, std::string_view key) {
  put(Number::withLongLong(value).get(), key);
}

void KeyedArchiver::encodeDoubleForKey(double value, std::string_view key) {
  put(Number::withDouble(value).get(), key);
}

void KeyedArchiver::encodeBoolForKey(bool value, std::string_view key) {
  put(Number::withSigned('B', value).get(), key);
}

void KeyedArchiver::encodeBytesForKey(const void* bytes, std::size_t length, std::string_view key) {
  put(Data::with(bytes, length).get(), key);
}

Ref<Object> KeyedArchiver::classReference(const Class& c) {
  if (const auto it = classIds_.find(c.name()); it != classIds_.end()) return uid(it->second);
  auto chain = Array::mutableArray();
  for (const Class* k = &c; k; k = k->superclass()) chain->addObject(String::with(k->name()).get());
  auto description = Dictionary::mutableDictionary();
  description->setObjectForKey(String::with(c.name()).get(), "$classname");
  description->setObjectForKey(chain.get(), "$classes");
  const auto n = static_cast<std::int64_t>(objects_->count());
  objects_->addObject(description.get());
  classIds_.emplace(c.name(), n);
  return uid(n);
}

Ref<Object> KeyedArchiver::reference(const Object* object) {
  if (!object) return uid(0);
  if (const auto it = ids_.find(object); it != ids_.end()) return uid(it->second);
  const auto n = static_cast<std::int64_t>(objects_->count());
  ids_.emplace(object, n);
  retained_.emplace_back(object);
  objects_->addObject(Null::null());  // the place, filled once described
  Ref<Object> entry;
  const auto* s = as<String>(object);
  if ((s && !s->isMutable()) || as<Number>(object) ||
      (as<Data>(object) && &object->classObject() == &Data::staticClass()))
    entry = object->copy();
  else
    entry = describe(object);
  objects_->replaceObjectAtIndexWithObject(static_cast<std::size_t>(n), entry.get());
  return uid(n);
}

Ref<Dictionary> KeyedArchiver::describe(const Object* object) {
  auto d = Dictionary::mutableDictionary();
  frames_.push_back({d.get()});
  const auto pop = scopeExit([this] { frames_.pop_back(); });
  auto references = [this](const auto& items) {
    auto out = Array::mutableArray();
    for (const auto& item : items) out->addObject(reference(item.get()).get());
    return out;
  };
  if (const auto* s = as<String>(object)) {
    put(String::with(s->str()).get(), keyed::String);
  } else if (const auto* a = as<Array>(object)) {
    put(references(a->items()).get(), keyed::Objects);
  } else if (const auto* dict = as<Dictionary>(object)) {
    std::vector<Ref<Object>> keys, values;
    for (const auto& [k, v] : *dict) {
      keys.push_back(k);
      values.push_back(v);
    }
    put(references(keys).get(), keyed::Keys);
    put(references(values).get(), keyed::Objects);
  } else if (const auto* set = as<Set>(object)) {
    put(references(set->members()).get(), keyed::Objects);
  } else if (const auto* date = as<Date>(object)) {
    put(Number::withDouble(date->timeIntervalSinceReferenceDate()).get(), keyed::Time);
  } else if (const auto* data = as<Data>(object)) {
    put(Data::with(data->data(), data->length()).get(), keyed::DataBytes);
  } else if (!as<Null>(object)) {
    object->encodeWithCoder(*this);
  }
  put(classReference(object->classForCoder()).get(), "$class");
  return d;
}

void KeyedArchiver::encodeValueOfObjCType(const char* type, const void* address) {
  const void* const one[] = {address};
  encodeValuesOfObjCTypes(type, one);
}

void KeyedArchiver::encodeValuesOfObjCTypes(const char* types,
                                            std::span<const void* const> addresses) {
  std::vector<void*> writable;
  for (const void* a : addresses) writable.push_back(const_cast<void*>(a));
  keyed::forEachScalar(types, writable, [this](char code, void* at) {
    put(keyed::scalarObject(code, at, [this](const Object* o) { return reference(o); }).get(),
        nextKey());
  });
}

void KeyedArchiver::encodeArrayOfObjCType(const char* type, std::size_t count,
                                          const void* address) {
  const std::size_t size = keyed::sizeOfType(type);
  for (std::size_t i = 0; i < count; ++i)
    encodeValueOfObjCType(type, static_cast<const unsigned char*>(address) + i * size);
}

void KeyedArchiver::encodeObject(const Object* object) { put(reference(object).get(), nextKey()); }

void KeyedArchiver::encodeBytes(const void* bytes, std::size_t length) {
  put(Data::with(bytes, length).get(), nextKey());
}

std::int64_t KeyedArchiver::versionForClassName(std::string_view name) const {
  const Class* c = Class::named(name);
  return c ? c->version() : static_cast<std::int64_t>(NotFound);
}

}  // namespace ns
