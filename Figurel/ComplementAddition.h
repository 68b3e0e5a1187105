#pragma once
// Set differences and unions over sets of any members (compared by value).

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Set.h"

namespace figurel {

ns::Ref<ns::Set> complementOfSet(const ns::Set& receiver, const ns::Set& set);  // receiver - set
ns::Ref<ns::Set> complementInSet(const ns::Set& receiver, const ns::Set& set);  // set - receiver
ns::Ref<ns::Set> complement(const ns::Set& a, const ns::Set& b);                // a - b
bool isSupersetOfSet(const ns::Set& receiver, const ns::Set& set);
// The union of the members of every set of the list; anything but a set in
// it raises NSInvalidArgumentException.
ns::Ref<ns::Set> support(const ns::Array& sets);

// The element of a list of sets at an index, or a clear error.
const ns::Set& setAt(const ns::Array& sets, std::size_t index);

}  // namespace figurel
