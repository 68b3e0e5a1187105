#pragma once
// The inverse of its operand: the adjoint scaled by the reciprocal determinant; not calculated for
// a singular operand.

#include "Frameworks/Ombrette/Matrix/UnaryMatrixOperator.h"

class InverseMatrix : public UnaryMatrixOperator {
  NS_CLASS(InverseMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
};
