#pragma once
// Key-value coding: reading and setting an object's values by key through
// its class's named operations, and the three key lists an object offers
// for key-value browsing and archiving.
//
// valueForKey finds the operation "key", else "getKey", else "isKey";
// takeValueForKey finds "setKey:". Dictionaries answer and store their
// entries. A key no operation answers raises UnknownKeyException.
//
// Every object answers "valueForKey:", "takeValue:forKey:" and the key lists
// "attributeKeys", "toOneRelationshipKeys", "toManyRelationshipKeys" by
// dynamic send: the lists its class binds for instances, else the class
// operations of those names, else none.

#include <initializer_list>
#include <string_view>

#include "Platform/Foundation/Array.h"

namespace ns {

inline constexpr const char* UnknownKeyException = "NSUnknownKeyException";

Ref<Object> valueForKey(Object& object, std::string_view key);
void takeValueForKey(Object& object, Object* value, std::string_view key);

// The key lists by dynamic send; null when the object declares none.
Ref<Array> attributeKeys(Object& object);
Ref<Array> toOneRelationshipKeys(Object& object);
Ref<Array> toManyRelationshipKeys(Object& object);

// Binds the class's three key lists, each made once here and shared by its
// instances.
void bindKeyLists(Class& cls, std::initializer_list<const char*> attributes,
                  std::initializer_list<const char*> toOne,
                  std::initializer_list<const char*> toMany);

}  // namespace ns
