#pragma once
// A polynomial with number coefficients, coefficient i belonging to x^i: the
// face polynomial of a complex. Integer evaluation saturates at the 64-bit
// range instead of wrapping.

#include <cstdint>
#include <string>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Object.h"

class TQPolynom : public ns::Object {
  NS_CLASS(TQPolynom)
 public:
  TQPolynom() = default;
  static ns::Ref<TQPolynom> polynomWithCoefficients(ns::Array* coefficients);
  TQPolynom* initWithCoefficients(ns::Array* coefficients);

  ns::Array* coefficients() const { return coefficients_.get(); }
  std::int64_t intValueWithParameter(std::int64_t x) const;
  double doubleValueWithParameter(double x) const;
  // "f(x) = 5x^0 + 7x^1 + 3x^2", or "f(x) = 0" without coefficients.
  std::string stringValue() const;
  std::string description() const override { return stringValue(); }

 private:
  ns::Ref<ns::Array> coefficients_;
};
