/*
 * Computes the adjoint place by place from the minors of the operand's strip. Without an operand,
 * or with a strip that is not square and numeric, the receiver stays uncalculated.
 */
#include "Frameworks/Ombrette/Matrix/AdjointMatrix.h"

NS_REGISTER_CLASS(AdjointMatrix, UnaryMatrixOperator, 0)

BinaryMatrixOperator* AdjointMatrix::doCustomCalculation() {
  setCalculated(false);
  if (!myLeftOperand) return this;
  const ns::Ref<MathMatrix> s = myLeftOperand->strip();
  discardEntries();
  myRows = s->rows();
  myCols = s->columns();
  myValue = s->determinant();
  if (s->rows() != s->columns() || !s->isNumeric()) return this;
  // A single entry has no smaller minor, so the result is the identity of width 1.
  if (s->rows() == 1) {
    convertToIdentityMatrixOfWidth(1);
  } else {
    convertToRealMatrix();
    const std::uint64_t size = static_cast<std::uint64_t>(myRows) * myCols;
    for (std::uint64_t k = 0; k < size; ++k)
      setDoubleValueAt(s->minorAt(k), static_cast<std::uint32_t>(k));
  }
  setCalculated(true);
  return this;
}
