/*
 * Clears the flag first and sets it again at the end, so a missing operand, a zero determinant or
 * an uncalculated adjoint leaves the receiver uncalculated.
 */
#include "Frameworks/Ombrette/Matrix/InverseMatrix.h"

NS_REGISTER_CLASS(InverseMatrix, UnaryMatrixOperator, 0)

BinaryMatrixOperator* InverseMatrix::doCustomCalculation() {
  setCalculated(false);
  const ns::Ref<MathMatrix> operand = myLeftOperand;
  if (!operand) return this;
  const ns::Ref<MathMatrix> a = operand->adjoint();
  const double d = operand->determinant();
  if (d != 0 && a->isCalculated()) {
    setToMatrix(a->scaleWith(1.0 / d).get());
    setCalculated(true);
  }
  return this;
}
