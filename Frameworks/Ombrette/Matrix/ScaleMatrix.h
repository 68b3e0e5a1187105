#pragma once
// Its left operand multiplied by a scalar, value and every nested entry.

#include "Frameworks/Ombrette/Matrix/BinaryMatrixOperator.h"

class ScaleMatrix : public BinaryMatrixOperator {
  NS_CLASS(ScaleMatrix)
 public:
  void setScalar(double s);
  double scalar() const { return myScalar; }
  // Takes the scalar from an object that answers doubleValue; keeps nothing.
  void setRightOperand(const ns::Object* o) override;
  BinaryMatrixOperator* doCustomCalculation() override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  void assignCopyOf(const MathMatrix& src) override;

 private:
  double myScalar = 1.0;
};
