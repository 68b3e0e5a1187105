#include "Platform/Foundation/Scalars.h"

#include <cstring>
#include <type_traits>

namespace ns {
namespace {

template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void storeAs(T v, void* p) {
  std::memcpy(p, &v, sizeof v);
}

template <class T>
T integerOf(const Number& n) {
  if (n.isReal() && std::is_unsigned_v<T>) {
    // Truncated to the integer it holds, which then wraps as that integer
    // would: -3.7 stores what -3 stores.
    const double d = n.doubleValue();
    return d >= 0 ? static_cast<T>(clampToInt<std::uint64_t>(d))
                  : static_cast<T>(clampToInt<std::int64_t>(d));
  }
  if (n.isReal()) return clampToInt<T>(n.doubleValue());
  return n.kind() == Number::Kind::Unsigned ? static_cast<T>(n.unsignedLongLongValue())
                                            : static_cast<T>(n.longLongValue());
}

}  // namespace

Ref<Number> numberFromScalar(char code, const void* p, std::size_t longBytes) {
  const bool wide = longBytes == 8;
  switch (code) {
    case 'c':
      return Number::withSigned(code, load<std::int8_t>(p));
    case 'C':
      return Number::withUnsigned(code, load<std::uint8_t>(p));
    case 's':
      return Number::withSigned(code, load<std::int16_t>(p));
    case 'S':
      return Number::withUnsigned(code, load<std::uint16_t>(p));
    case 'i':
      return Number::withSigned(code, load<std::int32_t>(p));
    case 'I':
      return Number::withUnsigned(code, load<std::uint32_t>(p));
    case 'l':
      return Number::withSigned(code, wide ? load<std::int64_t>(p) : load<std::int32_t>(p));
    case 'L':
      return Number::withUnsigned(code, wide ? load<std::uint64_t>(p) : load<std::uint32_t>(p));
    case 'q':
      return Number::withSigned(code, load<std::int64_t>(p));
    case 'Q':
      return Number::withUnsigned(code, load<std::uint64_t>(p));
    case 'f':
      return Number::withFloat(load<float>(p));
    case 'd':
      return Number::withDouble(load<double>(p));
    case 'B':
      return Number::withSigned(code, load<bool>(p));
    default:
      return nullptr;
  }
}

bool storeNumberAsScalar(char code, const Number& n, void* p, std::size_t longBytes) {
  const bool wide = longBytes == 8;
  switch (code) {
    case 'c':
      storeAs(integerOf<std::int8_t>(n), p);
      break;
    case 'C':
      storeAs(integerOf<std::uint8_t>(n), p);
      break;
    case 's':
      storeAs(integerOf<std::int16_t>(n), p);
      break;
    case 'S':
      storeAs(integerOf<std::uint16_t>(n), p);
      break;
    case 'i':
      storeAs(integerOf<std::int32_t>(n), p);
      break;
    case 'I':
      storeAs(integerOf<std::uint32_t>(n), p);
      break;
    case 'l':
      wide ? storeAs(integerOf<std::int64_t>(n), p) : storeAs(integerOf<std::int32_t>(n), p);
      break;
    case 'L':
      wide ? storeAs(integerOf<std::uint64_t>(n), p) : storeAs(integerOf<std::uint32_t>(n), p);
      break;
    case 'q':
      storeAs(integerOf<std::int64_t>(n), p);
      break;
    case 'Q':
      storeAs(integerOf<std::uint64_t>(n), p);
      break;
    case 'f':
      storeAs(n.floatValue(), p);
      break;
    case 'd':
      storeAs(n.doubleValue(), p);
      break;
    case 'B':
      storeAs(n.boolValue(), p);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace ns
