/*
 * Subtracts column 1 from the columns after it and then drops that column, so points 1, 4, 6 leave
 * 3, 5; with fewer than two columns the receiver stays uncalculated.
 */
#include "Frameworks/Ombrette/Matrix/AffineDifferenceMatrix.h"

NS_REGISTER_CLASS(AffineDifferenceMatrix, UnaryMatrixOperator, 0)

BinaryMatrixOperator* AffineDifferenceMatrix::doCustomCalculation() {
  const ns::Ref<MathMatrix> operand = myLeftOperand;
  if (!operand || operand->columns() < 2) {
    setCalculated(false);
    return this;
  }
  setToCopyOfMatrix(operand.get());
  for (std::uint32_t c = 2; c <= columns(); ++c) {
    for (std::uint32_t r = 1; r <= rows(); ++r) {
      MathMatrix* point = matrixAt(r, c);
      MathMatrix* origin = matrixAt(r, 1);
      // Entries of any class (events too) take their differences.
      if (point && origin) held()[indexAt(r, c)] = point->differenceTo(origin);
    }
  }
  // Removed last, because the loop reads it as the origin.
  removeColAt(1);
  setCalculated(true);
  return this;
}
