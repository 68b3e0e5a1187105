#pragma once
// For a matrix whose columns are points, the differences of points 2, 3, ... to point 1.

#include "Frameworks/Ombrette/Matrix/UnaryMatrixOperator.h"

class AffineDifferenceMatrix : public UnaryMatrixOperator {
  NS_CLASS(AffineDifferenceMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;
};
