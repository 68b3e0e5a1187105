#pragma once
// The sum of its two operands, entry by entry; one operand alone is copied.

#include "Frameworks/Ombrette/Matrix/BinaryMatrixOperator.h"

class SumMatrix : public BinaryMatrixOperator {
  NS_CLASS(SumMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
};
