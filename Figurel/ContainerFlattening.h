#pragma once
// Flattening of nested collections. Lists, sets, counted sets and
// dictionaries (by their values) are collections; texts and numbers are not.
// An element that is a collection is flattened into the container while the
// depth is not 0 (each level lowers it by one; -1 flattens every level),
// otherwise it is added as it stands.

#include <cstdint>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Set.h"

namespace figurel {

bool isCollection(const ns::Object* object);

// The container must be a mutable list or set.
void appendFlattenedToContainerDepth(const ns::Object& receiver, ns::Object& container,
                                     std::int32_t depth);
ns::Ref<ns::Array> flattenedArrayWithDeph(const ns::Object& receiver, std::int32_t depth);
ns::Ref<ns::Set> flattenedSetWithDeph(const ns::Object& receiver, std::int32_t depth);
inline ns::Ref<ns::Array> flattenedArray(const ns::Object& receiver) {
  return flattenedArrayWithDeph(receiver, -1);
}
inline ns::Ref<ns::Set> flattenedSet(const ns::Object& receiver) {
  return flattenedSetWithDeph(receiver, -1);
}

}  // namespace figurel
