/*
 * Copies the left operand into the receiver and scales that copy, so the operand keeps its values.
 * The scalar can arrive directly or through the right operand's setter, and changing it
 * invalidates the earlier result.
 */
#include "Frameworks/Ombrette/Matrix/ScaleMatrix.h"

#include "Platform/Foundation/Coder.h"

NS_REGISTER_CLASS(ScaleMatrix, BinaryMatrixOperator, 0)

void ScaleMatrix::setScalar(double s) {
  myScalar = s;
  invalidate();
}

void ScaleMatrix::setRightOperand(const ns::Object* o) {
  // An object that yields no number leaves the present scalar in place.
  if (auto v = numberFrom(o, "doubleValue")) setScalar(*v);
}

BinaryMatrixOperator* ScaleMatrix::doCustomCalculation() {
  const ns::Ref<MathMatrix> operand = myLeftOperand;
  if (!operand) {
    setCalculated(false);
    return this;
  }
  setToCopyOfMatrix(operand.get());
  if (myScalar != 1.0) scaleInPlace(myScalar);
  setCalculated(true);
  return this;
}

void ScaleMatrix::assignCopyOf(const MathMatrix& src) {
  BinaryMatrixOperator::assignCopyOf(src);
  // A source of another class has no scalar to give, so the receiver keeps its own.
  if (const auto* op = ns::as<ScaleMatrix>(&src)) myScalar = op->myScalar;
}

void ScaleMatrix::encodeWithCoder(ns::Coder& coder) const {
  // The inherited part goes first and the scalar second; initWithCoder reads in the same order, so
  // change both together.
  BinaryMatrixOperator::encodeWithCoder(coder);
  coder.encodeValue("d", myScalar);
}

ns::Ref<ns::Object> ScaleMatrix::initWithCoder(ns::Coder& coder) {
  BinaryMatrixOperator::initWithCoder(coder);
  myScalar = coder.decodeValue<double>("d");
  return ns::Ref<ns::Object>(this);
}
