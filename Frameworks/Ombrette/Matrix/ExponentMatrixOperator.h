#pragma once
// What the power and the Taylor operator share: an integer exponent, read
// from an object that answers intValue when it comes as the right operand,
// and archived after the operator layout. Not a class of its own at run time.

#include "Frameworks/Ombrette/Matrix/BinaryMatrixOperator.h"

class ExponentMatrixOperator : public BinaryMatrixOperator {
 public:
  void setExponent(std::int32_t n);
  std::int32_t exponent() const { return myExponent; }
  void setRightOperand(const ns::Object* o) override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  void assignCopyOf(const MathMatrix& src) override;
  std::int32_t myExponent = 1;
};
