#pragma once
// The matrix product of its left and right operand; one operand alone is copied.

#include "Frameworks/Ombrette/Matrix/BinaryMatrixOperator.h"

class ProductMatrix : public BinaryMatrixOperator {
  NS_CLASS(ProductMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
};
