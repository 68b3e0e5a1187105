// NSObject(TQKVCoding): what every object answers.

#include <cstdlib>

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/KeyValueCoding.h"

using namespace ns;

namespace {

bool flag(const Ref<Object>& o) { return as<Number>(o.get()) && as<Number>(o.get())->boolValue(); }

std::string keyText(const Object* key) {
  if (const auto* s = as<String>(key)) return s->str();
  NS_PARAMETER_ASSERT(key != nullptr);
  return key->description();
}

// The group's own answers; the functions of TQKVCoding.h send them.
namespace group {

Object* kvbWrapper(Object& self) { return &self; }
Ref<Array> kvbUnclassifiedRelationshipKeys(Object&) { return nullptr; }
Ref<Object> kvbValueForKey(Object& self, Object* key) { return valueForKey(self, keyText(key)); }
void kvbTakeValueForKey(Object& self, Object* value, Object* key) {
  takeValueForKey(self, value, keyText(key));
}
bool kvbIsValidKey(Object&, Object*) { return true; }
bool kvbAllowsToGetValueForKey(Object& self, Object* key) { return ::kvbIsValidKey(self, key); }
bool kvbAllowsToTakeValueForKey(Object& self, Object* key) { return ::kvbIsValidKey(self, key); }
bool kvbAllowsToTakeValueForKey(Object& self, Object*, Object* key) {
  return ::kvbAllowsToTakeValueForKey(self, key);
}
// Outside text picks lists only: anything but a number or an array picks none.
Ref<Array> kvbKeysWithFilterBits(Object& self, Object* bits) {
  const auto* n = as<Number>(bits);
  return ::kvbKeysWithFilterBits(self, n ? n->longLongValue() : 0);
}
Ref<Array> kvbKeysWithFilterArray(Object& self, Object* names) {
  const auto* list = as<Array>(names);
  return list ? ::kvbKeysWithFilterArray(self, *list) : Array::mutableArray();
}

}  // namespace group

const bool registered = [] {
  Class& c = Object::staticClass();
  NS_OPERATION(c, "kvbWrapper", &group::kvbWrapper);
  NS_OPERATION(c, "kvbUnclassifiedRelationshipKeys", &group::kvbUnclassifiedRelationshipKeys);
  NS_OPERATION(c, "kvbValueForKey:", &group::kvbValueForKey);
  NS_OPERATION(c, "kvbTakeValue:forKey:", &group::kvbTakeValueForKey);
  NS_OPERATION(c, "kvbIsValidKey:", &group::kvbIsValidKey);
  NS_OPERATION(c, "kvbAllowsToGetValueForKey:", &group::kvbAllowsToGetValueForKey);
  NS_OPERATION(c, "kvbAllowsToTakeValueForKey:",
               static_cast<bool (*)(Object&, Object*)>(&group::kvbAllowsToTakeValueForKey));
  NS_OPERATION(
      c, "kvbAllowsToTakeValue:forKey:",
      static_cast<bool (*)(Object&, Object*, Object*)>(&group::kvbAllowsToTakeValueForKey));
  NS_OPERATION(c, "kvbKeysWithFilterBits:", &group::kvbKeysWithFilterBits);
  NS_OPERATION(c, "kvbKeysWithFilterArray:", &group::kvbKeysWithFilterArray);
  return true;
}();

const char* const keyLists[] = {"attributeKeys", "toOneRelationshipKeys", "toManyRelationshipKeys",
                                "kvbUnclassifiedRelationshipKeys"};

void appendList(Array& out, Object& o, std::string_view selector) {
  const Ref<Object> answer = o.perform(selector);
  if (const auto* list = as<Array>(answer.get())) out.addObjectsFromArray(*list);
}

}  // namespace

Ref<Object> kvbWrapper(Object& o) { return o.perform("kvbWrapper"); }

Ref<Array> kvbUnclassifiedRelationshipKeys(Object& o) {
  return as<Array>(o.perform("kvbUnclassifiedRelationshipKeys"));
}

Ref<Object> kvbValueForKey(Object& o, Object* key) {
  return o.perform("kvbValueForKey:", {Ref<Object>(key)});
}

void kvbTakeValueForKey(Object& o, Object* value, Object* key) {
  o.perform("kvbTakeValue:forKey:", {Ref<Object>(value), Ref<Object>(key)});
}

bool kvbIsValidKey(Object& o, Object* key) {
  return flag(o.perform("kvbIsValidKey:", {Ref<Object>(key)}));
}

bool kvbAllowsToGetValueForKey(Object& o, Object* key) {
  return flag(o.perform("kvbAllowsToGetValueForKey:", {Ref<Object>(key)}));
}

bool kvbAllowsToTakeValueForKey(Object& o, Object* key) {
  return flag(o.perform("kvbAllowsToTakeValueForKey:", {Ref<Object>(key)}));
}

bool kvbAllowsToTakeValueForKey(Object& o, Object* value, Object* key) {
  return flag(o.perform("kvbAllowsToTakeValue:forKey:", {Ref<Object>(value), Ref<Object>(key)}));
}

Ref<Array> kvbKeysWithFilterBits(Object& o, std::int64_t bits) {
  auto out = Array::mutableArray();
  for (int i = 0; i < 4; ++i)
    if (bits & (std::int64_t{1} << i)) appendList(*out, o, keyLists[i]);
  return out;
}

Ref<Array> kvbKeysWithFilterArray(Object& o, const Array& names) {
  auto out = Array::mutableArray();
  for (const auto& name : names) {
    const auto* s = as<String>(name.get());
    if (!s) continue;
    for (const char* list : keyLists)
      if (s->str() == list) appendList(*out, o, list);
  }
  return out;
}

std::int64_t kvbIndexOfKey(const Object* key) {
  if (const auto* n = as<Number>(key)) return n->longLongValue();
  if (const auto* s = as<String>(key)) return std::strtoll(s->UTF8String(), nullptr, 10);
  return 0;
}

bool kvbIsIndexKey(const Object* key, std::size_t count) {
  const std::int64_t i = kvbIndexOfKey(key);
  return i >= 0 && static_cast<std::uint64_t>(i) < count;
}
