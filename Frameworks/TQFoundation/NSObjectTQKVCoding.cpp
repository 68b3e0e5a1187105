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

const bool registered = [] {
  Class& c = Object::staticClass();
  c.addOperation("kvbWrapper", [](Object& self, Args) { return Ref<Object>(&self); });
  c.addOperation("kvbUnclassifiedRelationshipKeys",
                 [](Object&, Args) -> Ref<Object> { return nullptr; });
  c.addOperation("kvbValueForKey:", [](Object& self, Args a) {
    return valueForKey(self, keyText(kvbArgument(a, 0)));
  });
  c.addOperation("kvbTakeValue:forKey:", [](Object& self, Args a) -> Ref<Object> {
    takeValueForKey(self, kvbArgument(a, 0), keyText(kvbArgument(a, 1)));
    return nullptr;
  });
  c.addOperation("kvbIsValidKey:", [](Object&, Args) { return box(true); });
  c.addOperation("kvbAllowsToGetValueForKey:",
                 [](Object& self, Args a) { return box(kvbIsValidKey(self, kvbArgument(a, 0))); });
  c.addOperation("kvbAllowsToTakeValueForKey:",
                 [](Object& self, Args a) { return box(kvbIsValidKey(self, kvbArgument(a, 0))); });
  c.addOperation("kvbAllowsToTakeValue:forKey:", [](Object& self, Args a) {
    return box(kvbAllowsToTakeValueForKey(self, kvbArgument(a, 1)));
  });
  c.addOperation("kvbKeysWithFilterBits:", [](Object& self, Args a) {
    const auto* n = as<Number>(kvbArgument(a, 0));
    return Ref<Object>(kvbKeysWithFilterBits(self, n ? n->longLongValue() : 0));
  });
  c.addOperation("kvbKeysWithFilterArray:", [](Object& self, Args a) {
    const auto* names = as<Array>(kvbArgument(a, 0));
    if (!names) return Ref<Object>(Array::mutableArray());
    return Ref<Object>(kvbKeysWithFilterArray(self, *names));
  });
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
