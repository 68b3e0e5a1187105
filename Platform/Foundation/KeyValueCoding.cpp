#include "Platform/Foundation/KeyValueCoding.h"

#include <cctype>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/String.h"

namespace ns {
namespace {

std::string capitalized(std::string_view key) {
  std::string k(key);
  if (!k.empty()) k[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
  return k;
}

[[noreturn]] void unknownKey(const Object& o, std::string_view key) {
  Exception::raise(UnknownKeyException, "[<" + o.className() +
                                            "> valueForUndefinedKey:]: this class is not key "
                                            "value coding-compliant for the key " +
                                            std::string(key) + ".");
}

Ref<Array> keyList(Object& o, std::string_view selector) { return as<Array>(o.perform(selector)); }

std::string_view keyArgument(Args args, std::size_t i) {
  const auto* s = args.size() > i ? as<String>(args[i].get()) : nullptr;
  if (!s) Exception::raise(InvalidArgumentException, "a key text was expected");
  return s->str();
}

// The defaults every object answers by dynamic send.
const bool registered = [] {
  Class& c = Object::staticClass();
  c.addOperation("valueForKey:",
                 [](Object& self, Args a) { return valueForKey(self, keyArgument(a, 0)); });
  c.addOperation("takeValue:forKey:", [](Object& self, Args a) -> Ref<Object> {
    takeValueForKey(self, a.empty() ? nullptr : a[0].get(), keyArgument(a, 1));
    return nullptr;
  });
  for (const char* list : {"attributeKeys", "toOneRelationshipKeys", "toManyRelationshipKeys"})
    c.addOperation(list, [](Object&, Args) -> Ref<Object> { return nullptr; });
  return true;
}();

}  // namespace

Ref<Object> valueForKey(Object& object, std::string_view key) {
  if (auto* d = as<Dictionary>(&object)) return Ref<Object>(d->objectForKey(key));
  const std::string k(key);
  const Class& c = object.classObject();
  for (const std::string& selector : {k, "get" + capitalized(k), "is" + capitalized(k)})
    if (c.findOperation(selector)) return object.perform(selector);
  unknownKey(object, key);
}

void takeValueForKey(Object& object, Object* value, std::string_view key) {
  if (auto* d = as<Dictionary>(&object); d && d->isMutable()) {
    if (value)
      d->setObjectForKey(value, key);
    else
      d->removeObjectForKey(String::with(key).get());
    return;
  }
  const std::string setter = "set" + capitalized(key) + ":";
  if (!object.classObject().findOperation(setter)) unknownKey(object, key);
  object.perform(setter, {Ref<Object>(value)});
}

Ref<Array> attributeKeys(Object& object) { return keyList(object, "attributeKeys"); }
Ref<Array> toOneRelationshipKeys(Object& object) {
  return keyList(object, "toOneRelationshipKeys");
}
Ref<Array> toManyRelationshipKeys(Object& object) {
  return keyList(object, "toManyRelationshipKeys");
}

}  // namespace ns
