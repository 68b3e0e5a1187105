#pragma once
// Ordering of collections by their number of elements.

#include "Platform/Foundation/Object.h"

namespace figurel {

// -1, 0 or 1 as the receiver holds fewer, as many or more elements; either
// side must be a list, set, counted set or dictionary.
int countCompare(const ns::Object& receiver, const ns::Object& other);

}  // namespace figurel
