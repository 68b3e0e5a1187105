#pragma once
// The adjoint of its operand's strip: the transpose of its cofactor matrix, with the determinant as
// value.

#include "Frameworks/Ombrette/Matrix/UnaryMatrixOperator.h"

class AdjointMatrix : public UnaryMatrixOperator {
  NS_CLASS(AdjointMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
};
