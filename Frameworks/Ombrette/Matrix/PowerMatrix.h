#pragma once
// An integer power of its left operand's strip; negative powers invert.

#include "Frameworks/Ombrette/Matrix/ExponentMatrixOperator.h"

class PowerMatrix : public ExponentMatrixOperator {
  NS_CLASS(PowerMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
};
