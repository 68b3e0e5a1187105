#include "Platform/Foundation/KeyValueCoding.h"

#include <cctype>
#include <vector>

#include "Platform/Foundation/Binding.h"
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

// The defaults every object answers by dynamic send.
const bool registered = [] {
  Class& c = Object::staticClass();
  NS_OPERATION(c, "valueForKey:", &valueForKey);
  NS_OPERATION(c, "takeValue:forKey:", &takeValueForKey);
  // Browsing and archiving ask instances; a class may give its lists as
  // class operations, which its instances then answer.
  for (const char* list : {"attributeKeys", "toOneRelationshipKeys", "toManyRelationshipKeys"})
    c.addOperation(list, [list](Object& o, Args) -> Ref<Object> {
      Class& cls = o.classObject();
      return cls.respondsToClassOperation(list) ? cls.performClassOperation(list) : nullptr;
    });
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

void bindKeyLists(Class& cls, std::initializer_list<const char*> attributes,
                  std::initializer_list<const char*> toOne,
                  std::initializer_list<const char*> toMany) {
  auto bind = [&cls](const char* selector, std::initializer_list<const char*> keys) {
    std::vector<Ref<Object>> items;
    for (const char* k : keys) items.emplace_back(String::with(k));
    Ref<Object> list = make<Array>(std::move(items));
    cls.addOperation(selector, [list](Object&, Args) { return list; });
  };
  bind("attributeKeys", attributes);
  bind("toOneRelationshipKeys", toOne);
  bind("toManyRelationshipKeys", toMany);
}

}  // namespace ns
