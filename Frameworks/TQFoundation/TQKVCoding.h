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
#include "Platform/Foundation/Binding.h"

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
// The index keys of an array of that count: "%7ld" per index.
ns::Ref<ns::Array> kvbIndexKeys(std::size_t count);
// Whether a key names an element of an array of that count.
bool kvbIsIndexKey(const ns::Object* key, std::size_t count);

// The operations of an array class browsed by index keys (the platform's
// arrays, the typed value arrays): never written, or, bound with
// bindIndexKeyWriting too, replacing an element by its key.
namespace kvbIndexKeyed {
template <class A>
ns::Ref<ns::Array> kvbUnclassifiedRelationshipKeys(A& array) {
  return kvbIndexKeys(array.count());
}
template <class A>
ns::Ref<ns::Object> kvbValueForKey(A& array, ns::Object* key) {
  NS_PARAMETER_ASSERT(kvbIsIndexKey(key, array.count()));
  return ns::Ref<ns::Object>(array.objectAtIndex(static_cast<std::size_t>(kvbIndexOfKey(key))));
}
template <class A>
bool kvbIsValidKey(A& array, ns::Object* key) {
  return kvbIsIndexKey(key, array.count());
}
template <class A>
bool kvbAllowsToTakeValueForKey(A&, ns::Object*) {
  return false;
}
}  // namespace kvbIndexKeyed

namespace kvbIndexKeyedWriting {
template <class A>
void kvbTakeValueForKey(A& array, ns::Object* value, ns::Object* key) {
  NS_PARAMETER_ASSERT(kvbIsIndexKey(key, array.count()));
  array.replaceObjectAtIndexWithObject(static_cast<std::size_t>(kvbIndexOfKey(key)), value);
}
template <class A>
bool kvbAllowsToTakeValueForKey(A& array, ns::Object* key) {
  return ::kvbIsValidKey(array, key);
}
}  // namespace kvbIndexKeyedWriting

template <class A>
void bindIndexKeyBrowsing(ns::Class& c) {
  NS_OPERATION(c, "kvbUnclassifiedRelationshipKeys",
               &kvbIndexKeyed::kvbUnclassifiedRelationshipKeys<A>);
  NS_OPERATION(c, "kvbValueForKey:", &kvbIndexKeyed::kvbValueForKey<A>);
  NS_OPERATION(c, "kvbIsValidKey:", &kvbIndexKeyed::kvbIsValidKey<A>);
  NS_OPERATION(c, "kvbAllowsToTakeValueForKey:", &kvbIndexKeyed::kvbAllowsToTakeValueForKey<A>);
}

template <class A>
void bindIndexKeyWriting(ns::Class& c) {
  NS_OPERATION(c, "kvbTakeValue:forKey:", &kvbIndexKeyedWriting::kvbTakeValueForKey<A>);
  NS_OPERATION(c,
               "kvbAllowsToTakeValueForKey:", &kvbIndexKeyedWriting::kvbAllowsToTakeValueForKey<A>);
}
