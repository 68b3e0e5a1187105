/*
 * Raises a square strip to an integer power by going back through the MathMatrix factories, so
 * each partial power is a calculated operator of its own. The receiver is marked uncalculated
 * before the work starts and takes over only a calculated result. A strip that is not square, or a
 * zero determinant under a negative exponent, leaves it uncalculated.
 */
#include "Frameworks/Ombrette/Matrix/PowerMatrix.h"

NS_REGISTER_CLASS(PowerMatrix, BinaryMatrixOperator, 0)

using ns::Ref;

namespace {
std::int32_t smallestDivisor(std::int32_t n) {
  for (std::int32_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return d;
  return n;
}
}  // namespace

BinaryMatrixOperator* PowerMatrix::doCustomCalculation() {
  const Ref<MathMatrix> operand = myLeftOperand;
  if (!operand) {
    setCalculated(false);
    return this;
  }
  // Exponent 1 copies the operand itself, not its strip.
  if (myExponent == 1) {
    setToCopyOfMatrix(operand.get());
    setCalculated(true);
    return this;
  }
  const bool transposed = myTransposed;
  myTransposed = false;
  discardEntries();
  setCalculated(false);
  const Ref<MathMatrix> s = operand->strip();
  const std::int32_t n = myExponent;
  if (s->rows() == s->columns()) {
    if (n == 0) {
      convertToIdentityMatrixOfWidth(static_cast<std::int32_t>(s->rows()));
      setCalculated(true);
    } else if (n < 0) {
      if (operand->determinant() != 0 && operand->adjoint()->isCalculated()) {
        // Negating INT32_MIN would overflow, so that exponent is clamped to INT32_MAX.
        Ref<MathMatrix> r = s->inverse()->powerOfExponent(n == INT32_MIN ? INT32_MAX : -n);
        if (r->isCalculated()) takeOverResult(std::move(r));
      }
    } else {
      const std::int32_t d = smallestDivisor(n);
      // Exponent 6 has divisor 2 and becomes the cube, squared; the prime 3 becomes s times its
      // square.
      Ref<MathMatrix> r = d == n ? s->productWith(s->powerOfExponent(n - 1))
                                 : s->powerOfExponent(n / d)->powerOfExponent(d);
      if (r->isCalculated()) takeOverResult(std::move(r));
    }
  }
  myTransposed = transposed;
  return this;
}
