#pragma once
// A real number or a fraction as a value object: the value of simple
// predicates and forms that hold a `_Fract` record. Written "%.15g/%lu" (a
// fraction) or "%.15g" (a real) and archived as one "dlc" group: the
// numerator, the denominator in 32 bits and the fraction flag.

#include <cstdint>

#include "Frameworks/TQFoundation/Fract.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/String.h"

class TqFract : public ns::Object {
  NS_CLASS(TqFract)
 public:
  TqFract() = default;
  explicit TqFract(const _Fract& fract) : fract_(fract) {}
  static ns::Ref<TqFract> withFract(const _Fract& fract) { return ns::make<TqFract>(fract); }

  const _Fract& fract() const { return fract_; }
  _Fract fractValue() const { return fract_; }
  void setFract(const _Fract& fract) { fract_ = fract; }

  const char* type() const;
  ns::Ref<ns::String> stringValue() const;
  // The numerator, or numerator / denominator (0 for a zero denominator).
  double doubleValue() const;
  std::int32_t intValue() const;  // truncated toward zero, clamped
  float floatValue() const { return static_cast<float>(doubleValue()); }
  bool boolValue() const;  // the low byte of the truncated value

  std::string description() const override;
  ns::Ref<ns::Object> copy() const override { return withFract(fract_); }
  // A denominator of 2^32 or more does not fit the archived 32 bits: it is
  // written as the largest one that does, and the clamp is logged.
  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  _Fract fract_{0, 0, false};
};

// Fraction records cross dynamic sends as TqFract objects; any value that
// has a fraction reading unboxes to its record.
inline ns::Ref<ns::Object> box(const _Fract& f) { return TqFract::withFract(f); }

namespace ns::detail {
template <>
struct Unbox<_Fract> {
  static _Fract from(Object* o);
};
}  // namespace ns::detail
