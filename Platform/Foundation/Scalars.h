#pragma once
// Scalars of the type codes c C s S i I l L q Q f d B held at an address,
// read as numbers and written from numbers. The width of l and L is the
// caller's: 4 bytes in archives (Coder.h), 8 in typed value arrays.

#include <cstddef>

#include "Platform/Foundation/Number.h"

namespace ns {

// The scalar at bytes as a number of its code; null for any other code.
Ref<Number> numberFromScalar(char code, const void* bytes, std::size_t longBytes);
// Writes the number as the code's C type: reals clamp to an integer type's
// range, integers keep their low bits. False for any other code.
bool storeNumberAsScalar(char code, const Number& n, void* bytes, std::size_t longBytes);

}  // namespace ns
