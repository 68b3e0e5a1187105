#pragma once
// Flattens a block matrix: the blocks' entries laid out side by side in one matrix.

#include "Frameworks/Ombrette/Matrix/UnaryMatrixOperator.h"

class UndressMatrix : public UnaryMatrixOperator {
  NS_CLASS(UndressMatrix)
 public:
  BinaryMatrixOperator* doCustomCalculation() override;

 protected:
  // The undressing of m into the receiver.
  void undressFrom(const MathMatrix& m);
};
