/*
 * Lays the entries of nested blocks out in one flat matrix, one level deep. The total size is
 * measured first, the receiver is filled with real entries, and these are then replaced block by
 * block.
 */
#include "Frameworks/Ombrette/Matrix/UndressMatrix.h"

NS_REGISTER_CLASS(UndressMatrix, UnaryMatrixOperator, 0)

BinaryMatrixOperator* UndressMatrix::doCustomCalculation() {
  const ns::Ref<MathMatrix> operand = myLeftOperand;
  if (!operand) {
    setCalculated(false);
    return this;
  }
  undressFrom(*operand);
  return this;
}

void UndressMatrix::undressFrom(const MathMatrix& m) {
  // The flag found on entry is put back at the end, so a caller wanting an untransposed result
  // must clear it before the call.
  const bool transposed = myTransposed;
  if (!m.isWellDressed()) {
    // An operand that is not well dressed is still copied, but the result reads as not calculated.
    setToCopyOfMatrix(&m);
    setCalculated(false);
  } else if (!m.hasCoefficients()) {
    setToEmptyCopyOfMatrix(&m);
    discardEntries();
    convertToRealMatrix();
    setCalculated(true);
  } else {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The first row alone gives the width and the first column alone the height, so this relies on
    // the isWellDressed test above.
    for (std::uint32_t j = 1; j <= m.columns(); ++j) width += m.matrixAt(1, j)->columns();
    for (std::uint32_t i = 1; i <= m.rows(); ++i) height += m.matrixAt(i, 1)->rows();
    discardEntries();
    myTransposed = false;
    myRows = height;
    myCols = width;
    convertToRealMatrix();
    // Blocks are placed by their block index: exact for scalar blocks, a row
    // of column blocks or a column of row blocks.
    for (std::uint32_t i = 1; i <= m.rows(); ++i) {
      for (std::uint32_t j = 1; j <= m.columns(); ++j) {
        // Converting a clone leaves the operand's own block unchanged.
        ns::Ref<MathMatrix> block = m.matrixAt(i, j)->clone();
        block->convertToRealMatrix();
        for (std::uint32_t h = 0; h < block->rows(); ++h) {
          for (std::uint32_t l = 0; l < block->columns(); ++l) {
            const auto s = indexAt(i + h, j + l);
            if (s < held().size()) held()[s] = block->matrixAt(h + 1, l + 1);
          }
        }
      }
    }
    setCalculated(true);
  }
  myTransposed = transposed;
}
