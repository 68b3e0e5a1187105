/*
 * Evaluates and prints a polynomial from a shared coefficient array. Both evaluators walk the
 * coefficients upward with a running power of x and treat a missing array as 0, while the integer
 * one also follows its size in floating point to detect overflow.
 */
#include "Figurel/TQPolynom.h"

#include <limits>

#include "Platform/Foundation/Number.h"

NS_REGISTER_CLASS(TQPolynom, ns::Object, 0)

namespace {

const ns::Number* numberAt(const ns::Array& a, std::size_t i) {
  // Gives null for an element that is no number, which both evaluators count as 0.
  return ns::as<ns::Number>(a.objectAtIndex(i));
}

}  // namespace

ns::Ref<TQPolynom> TQPolynom::polynomWithCoefficients(ns::Array* coefficients) {
  auto p = ns::make<TQPolynom>();
  p->initWithCoefficients(coefficients);
  return p;
}

TQPolynom* TQPolynom::initWithCoefficients(ns::Array* coefficients) {
  // The array is held, not copied, so later changes to it show in the next evaluation.
  coefficients_ = coefficients;
  return this;
}

std::int64_t TQPolynom::intValueWithParameter(std::int64_t x) const {
  // Arithmetic mod 2^64 is exact whenever the value fits; an estimate in
  // long double tells when it does not, and then the result saturates.
  std::uint64_t sum = 0, power = 1;
  long double estimate = 0, estimatedPower = 1;
  const std::size_t n = coefficients_ ? coefficients_->count() : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ns::Number* c = numberAt(*coefficients_, i);
    const std::int64_t coefficient = c ? c->longLongValue() : 0;
    // With coefficients 5, 7, 3 and x = 2 the sum runs 5, 19, 31.
    sum += static_cast<std::uint64_t>(coefficient) * power;
    estimate += static_cast<long double>(coefficient) * estimatedPower;
    power *= static_cast<std::uint64_t>(x);
    estimatedPower *= static_cast<long double>(x);
  }
  using Limits = std::numeric_limits<std::int64_t>;
  // 2^63 is one above the largest result, while -2^63 itself is valid, hence >= here and < below.
  if (estimate >= 0x1p63L) return Limits::max();
  if (estimate < -0x1p63L) return Limits::min();
  return static_cast<std::int64_t>(sum);
}

double TQPolynom::doubleValueWithParameter(double x) const {
  double sum = 0, power = 1;
  const std::size_t n = coefficients_ ? coefficients_->count() : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ns::Number* c = numberAt(*coefficients_, i);
    sum += (c ? c->doubleValue() : 0) * power;
    power *= x;
  }
  return sum;
}

std::string TQPolynom::stringValue() const {
  std::string text = "f(x) = ";
  const std::size_t n = coefficients_ ? coefficients_->count() : 0;
  if (n == 0) return text + "0";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) text += " + ";
    text += coefficients_->objectAtIndex(i)->description() + "x^" + std::to_string(i);
  }
  return text;
}
