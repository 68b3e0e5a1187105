#pragma once
// The sum I + A + A^2/1 + A^3/2! ... of its left operand's strip up to the exponent; negative
// exponents invert.

#include "Frameworks/Ombrette/Matrix/ExponentMatrixOperator.h"

class TaylorMatrix : public ExponentMatrixOperator {
  NS_CLASS(TaylorMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
};
