/*
 * Adds up a truncated power series on the operand's strip, beginning with the identity, which is
 * the whole result for exponent 0. A negative exponent needs a nonzero determinant and runs the
 * series on the inverse.
 */
#include "Frameworks/Ombrette/Matrix/TaylorMatrix.h"

NS_REGISTER_CLASS(TaylorMatrix, BinaryMatrixOperator, 0)

using ns::Ref;

BinaryMatrixOperator* TaylorMatrix::doCustomCalculation() {
  const Ref<MathMatrix> operand = myLeftOperand;
  if (!operand) {
    setCalculated(false);
    return this;
  }
  const bool transposed = myTransposed;
  myTransposed = false;
  discardEntries();
  setCalculated(false);
  Ref<MathMatrix> s = operand->strip();
  std::int32_t n = myExponent;
  bool ready = s->rows() == s->columns();
  if (ready && n < 0) {
    ready = s->isCalculated() && s->determinant() != 0;
    if (ready) {
      s = s->inverse();
      n = n == INT32_MIN ? INT32_MAX : -n;
      ready = s->isCalculated();
    }
  }
  if (ready) {
    Ref<MathMatrix> sum = ns::make<MathMatrix>();
    sum->initIdentityMatrixOfWidth(static_cast<std::int32_t>(s->rows()));
    // The divisor is kept in double precision: it leaves the integer range
    // for exponents above 13.
    double f = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
      sum = sum->sumWith(s->powerOfExponent(i)->scaleWith(1.0 / f));
      // The divisor grows only after its use, so term i is divided by (i - 1)!: exponent 3 gives I
      // + A + A^2 + A^3/2.
      f *= i;
    }
    if (sum->isCalculated()) takeOverResult(std::move(sum));
  }
  myTransposed = transposed;
  return this;
}
