/*
 * Flattens from the inside out: each entry is stripped first, the results are gathered in a
 * working matrix, and the inherited undressFrom lays that out in the receiver.
 */
#include "Frameworks/Ombrette/Matrix/StripMatrix.h"

NS_REGISTER_CLASS(StripMatrix, UndressMatrix, 0)

BinaryMatrixOperator* StripMatrix::doCustomCalculation() {
  const ns::Ref<MathMatrix> o = myLeftOperand;
  if (!o) {
    setCalculated(false);
    return this;
  }
  setToEmptyCopyOfMatrix(o.get());
  setCalculated(true);
  auto w = ns::make<MathMatrix>();
  w->setToEmptyCopyOfMatrix(o.get());
  w->convertToRealMatrix();
  if (o->hasCoefficients()) {
    const std::uint64_t size = static_cast<std::uint64_t>(o->rows()) * o->columns();
    // The recursion ends at entries without coefficients, which skip this loop.
    for (std::uint64_t k = 0; k < size; ++k) w->putMatrixAt(o->matrixAt(k)->strip().get(), k);
  }
  // w is read as seen, so the flat result is not transposed again.
  myTransposed = false;
  undressFrom(*w);
  return this;
}

ns::Ref<MathMatrix> StripMatrix::strip() const { return copyMatrix(); }
