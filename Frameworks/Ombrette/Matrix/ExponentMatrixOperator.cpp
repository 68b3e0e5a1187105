/*
 * Keeps an exponent where other operators keep a right operand: setRightOperand reads a number
 * from its argument and does not store the object. Setting the exponent invalidates the result
 * even when the number is the same.
 */
#include "Frameworks/Ombrette/Matrix/ExponentMatrixOperator.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Number.h"

void ExponentMatrixOperator::setExponent(std::int32_t n) {
  myExponent = n;
  invalidate();
}

void ExponentMatrixOperator::setRightOperand(const ns::Object* o) {
  // An argument without a number leaves exponent and result alone.
  if (auto n = numberFrom(o, "intValue")) setExponent(ns::clampToInt<std::int32_t>(*n));
}

void ExponentMatrixOperator::assignCopyOf(const MathMatrix& src) {
  BinaryMatrixOperator::assignCopyOf(src);
  if (const auto* op = dynamic_cast<const ExponentMatrixOperator*>(&src))
    myExponent = op->myExponent;
}

void ExponentMatrixOperator::encodeWithCoder(ns::Coder& coder) const {
  BinaryMatrixOperator::encodeWithCoder(coder);
  coder.encodeValue("i", myExponent);
}

ns::Ref<ns::Object> ExponentMatrixOperator::initWithCoder(ns::Coder& coder) {
  BinaryMatrixOperator::initWithCoder(coder);
  myExponent = coder.decodeValue<std::int32_t>("i");
  return ns::Ref<ns::Object>(this);
}
