#pragma once
// The three key lists a motif class offers for key-value browsing and
// archiving ("attributeKeys", "toOneRelationshipKeys",
// "toManyRelationshipKeys"), each made once at registration and shared.

#include <initializer_list>

#include "Platform/Foundation/Class.h"

namespace figurel {

void bindKeyLists(ns::Class& cls, std::initializer_list<const char*> attributes,
                  std::initializer_list<const char*> toOne,
                  std::initializer_list<const char*> toMany);

}  // namespace figurel
