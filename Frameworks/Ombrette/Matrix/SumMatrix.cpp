/*
 * Adds two matrices of equal shape, calling sumWith on each pair of entries so that nested blocks
 * add level by level. Without entries on either side the two values suffice. Operands of different
 * shape leave the left one's shape and value in the receiver, marked uncalculated.
 */
#include "Frameworks/Ombrette/Matrix/SumMatrix.h"

NS_REGISTER_CLASS(SumMatrix, BinaryMatrixOperator, 0)

using ns::Ref;

BinaryMatrixOperator* SumMatrix::doCustomCalculation() {
  if (settledWithoutBothOperands()) return this;
  const Ref<MathMatrix> p = myLeftOperand;
  const Ref<MathMatrix> q = myRightOperand;
  const bool transposed = myTransposed;
  myTransposed = false;
  discardEntries();
  myRows = p->rows();
  myCols = p->columns();
  myValue = p->doubleValue();
  setCalculated(false);
  if (p->rows() == q->rows() && p->columns() == q->columns()) {
    setCalculated(true);
    myValue = p->doubleValue() + q->doubleValue();
    if (p->hasCoefficients() || q->hasCoefficients()) {
      // An operand without entries is undressed, so that both sides can be walked by the same
      // index.
      const Ref<MathMatrix> pp = p->hasCoefficients() ? p : p->undress();
      const Ref<MathMatrix> qq = q->hasCoefficients() ? q : q->undress();
      Entries sums;
      const std::uint64_t size = static_cast<std::uint64_t>(myRows) * myCols;
      sums.reserve(size);
      for (std::uint64_t k = 0; k < size; ++k) {
        MathMatrix* a = pp->matrixAt(k);
        Ref<MathMatrix> s = a ? a->sumWith(qq->matrixAt(k)) : nullptr;
        // The right entry needs its own test: a sum with one operand missing is a copy of the
        // other and would pass as calculated.
        if (!s || !s->isCalculated() || !qq->matrixAt(k)) {
          // A failed entry fails the sum.
          sums.clear();
          setCalculated(false);
          break;
        }
        sums.push_back(std::move(s));
      }
      if (!sums.empty()) setCoefficients(std::move(sums));
    }
  }
  myTransposed = transposed;
  return this;
}
