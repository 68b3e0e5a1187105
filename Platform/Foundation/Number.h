#pragma once
// The platform's number (NSNumber): a scalar that keeps its type code
// ('c' 'C' 's' 'S' 'i' 'I' 'l' 'L' 'q' 'Q' 'f' 'd' 'B'). Numbers compare and
// hash by value across types (1 equals 1.0; 0.0 and -0.0 hash alike).

#include <cmath>
#include <cstdint>
#include <limits>

#include "Platform/Foundation/Class.h"

namespace ns {

class Number : public Object {
  NS_CLASS(Number)
 public:
  enum class Kind : std::uint8_t { Signed, Unsigned, Real };

  Number() = default;
  static Ref<Number> withBool(bool v);
  static Ref<Number> withChar(std::int8_t v);
  static Ref<Number> withInt(std::int32_t v);
  static Ref<Number> withUnsignedInt(std::uint32_t v);
  static Ref<Number> withLongLong(std::int64_t v);
  static Ref<Number> withUnsignedLongLong(std::uint64_t v);
  static Ref<Number> withFloat(float v);
  static Ref<Number> withDouble(double v);
  // A number of the given type code holding the value (converted).
  static Ref<Number> withSigned(char type, std::int64_t v);
  static Ref<Number> withUnsigned(char type, std::uint64_t v);
  static Ref<Number> withReal(char type, double v);

  char objCType() const { return type_; }
  Kind kind() const { return kind_; }
  bool isReal() const { return kind_ == Kind::Real; }

  bool boolValue() const;
  // Reals convert to integers by truncation, clamped to the integer's range;
  // integers narrow by keeping their low bits, as C does.
  std::int8_t charValue() const { return narrow<std::int8_t>(); }
  std::int32_t intValue() const { return narrow<std::int32_t>(); }
  std::uint32_t unsignedIntValue() const { return narrow<std::uint32_t>(); }
  std::int64_t longLongValue() const;
  std::uint64_t unsignedLongLongValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  double doubleValue() const;

  // -1, 0 or 1 by value; an unordered pair (NaN) compares as 0.
  int compare(const Number& other) const;

  // Archived in the platform's layout (ValueArchiving.cpp).
  void encodeWithCoder(Coder& coder) const override;
  Ref<Object> initWithCoder(Coder& coder) override;
  bool isEqual(const Object* other) const override;
  std::size_t hash() const override;
  std::string description() const override;
  Ref<Object> copy() const override { return Ref<Object>(const_cast<Number*>(this)); }

 private:
  friend class NumberRun;  // makes reals in blocks of its own
  // Holds a real of that type code ('f' keeps a float's value of it).
  void holdReal(char type, double v) {
    type_ = type;
    kind_ = Kind::Real;
    v_.d = type == 'f' ? static_cast<double>(static_cast<float>(v)) : v;
  }
  template <class Int>
  Int narrow() const;
  char type_ = 'i';
  Kind kind_ = Kind::Signed;
  union {
    std::int64_t s;
    std::uint64_t u;
    double d;
  } v_{0};
};

// Conversion of a real to an integer type that clamps instead of overflowing
// (NaN gives 0).
template <class Int>
Int clampToInt(double d) {
  if (std::isnan(d)) return 0;
  constexpr auto lo = std::numeric_limits<Int>::min();
  constexpr auto hi = std::numeric_limits<Int>::max();
  if (d <= static_cast<double>(lo)) return lo;
  // hi may round up to the next power of two, which is out of range too.
  if (d >= static_cast<double>(hi)) return hi;
  return static_cast<Int>(d);
}

template <class Int>
Int Number::narrow() const {
  if (kind_ == Kind::Real) return clampToInt<Int>(v_.d);
  return static_cast<Int>(kind_ == Kind::Signed ? v_.s : static_cast<std::int64_t>(v_.u));
}

}  // namespace ns
