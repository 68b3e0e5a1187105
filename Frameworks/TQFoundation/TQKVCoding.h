#pragma once
// Key-value browsing: the operations through which the script interpreter's
// object browser walks an object graph by keys. They are named operations
// added to the platform's classes by the groups NSObject(TQKVCoding),
// NSArray(TQKVCoding), NSMutableArray(TQKVCoding), NSDictionary(TQKVCoding)
// and NSMutableDictionary(TQKVCoding) (one source file each), so a dynamic
// send answers with the most specific group, and classes such as the typed
// value arrays may bind their own. The functions below are those sends.
//
// Arrays are browsed by index keys ("%7ld"), dictionaries by their keys,
// other objects through key-value coding and their three key lists.

#include <cstdint>
#include <string_view>

#include "Platform/Foundation/Array.h"

ns::Ref<ns::Object> kvbWrapper(ns::Object& o);
ns::Ref<ns::Array> kvbUnclassifiedRelationshipKeys(ns::Object& o);
ns::Ref<ns::Object> kvbValueForKey(ns::Object& o, ns::Object* key);
void kvbTakeValueForKey(ns::Object& o, ns::Object* value, ns::Object* key);
bool kvbIsValidKey(ns::Object& o, ns::Object* key);
bool kvbAllowsToGetValueForKey(ns::Object& o, ns::Object* key);
bool kvbAllowsToTakeValueForKey(ns::Object& o, ns::Object* key);
bool kvbAllowsToTakeValueForKey(ns::Object& o, ns::Object* value, ns::Object* key);
// Bit 1 attributeKeys, 2 toOneRelationshipKeys, 4 toManyRelationshipKeys,
// 8 kvbUnclassifiedRelationshipKeys, appended in that order.
ns::Ref<ns::Array> kvbKeysWithFilterBits(ns::Object& o, std::int64_t bits);
// The key lists named in the array, in its order. Only the four key-list
// operations above are run; any other name adds nothing, so that outside
// text never picks an operation to perform.
ns::Ref<ns::Array> kvbKeysWithFilterArray(ns::Object& o, const ns::Array& names);

// The integer a key reads as: a text's leading integer after blanks (0 when
// there is none), a number's value.
std::int64_t kvbIndexOfKey(const ns::Object* key);
// The argument at i of a dynamic send, null when it was not given.
inline ns::Object* kvbArgument(ns::Args a, std::size_t i) {
  return a.size() > i ? a[i].get() : nullptr;
}
// The index keys of an array of that count: "%7ld" per index.
ns::Ref<ns::Array> kvbIndexKeys(std::size_t count);
// Whether a key names an element of an array of that count.
bool kvbIsIndexKey(const ns::Object* key, std::size_t count);
