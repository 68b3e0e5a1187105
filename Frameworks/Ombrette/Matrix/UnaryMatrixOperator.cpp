/*
 * Drops whatever right operand is offered and passes null to the base.
 */
#include "Frameworks/Ombrette/Matrix/UnaryMatrixOperator.h"

NS_REGISTER_CLASS(UnaryMatrixOperator, BinaryMatrixOperator, 0)

void UnaryMatrixOperator::setRightOperand(const ns::Object*) {
  BinaryMatrixOperator::setRightOperand(nullptr);
}
