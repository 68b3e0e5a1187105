#pragma once
// Flattens a nested matrix at every level into one numeric matrix.

#include "Frameworks/Ombrette/Matrix/UndressMatrix.h"

class StripMatrix : public UndressMatrix {
  NS_CLASS(StripMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
  // A strip is already stripped: a copy.
  ns::Ref<MathMatrix> strip() const override;
};
