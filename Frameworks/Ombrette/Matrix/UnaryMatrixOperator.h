#pragma once
// An operator of one (left) operand; its right operand is always empty.

#include "Frameworks/Ombrette/Matrix/BinaryMatrixOperator.h"

class UnaryMatrixOperator : public BinaryMatrixOperator {
  NS_CLASS(UnaryMatrixOperator)
 public:
  UnaryMatrixOperator* initWithOperand(const ns::Object* m) {
    setLeftOperand(m);
    return this;
  }
  void setOperand(const ns::Object* m) { setLeftOperand(m); }
  // Always empties the right operand.
  void setRightOperand(const ns::Object* m) override;
};
