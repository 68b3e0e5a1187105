/*
 * Keeps a matrix that is computed from operands on demand. Replacing an operand clears the flag;
 * calculate brings the operands up to date first and then runs the doCustomCalculation hook if the
 * flag is clear, while recalculate runs it regardless of the flag. Concrete operators fill the
 * receiver in that hook and set the flag there. Copying, archiving and emancipation deal with
 * operands and flag along with the matrix itself.
 */
#include "Frameworks/Ombrette/Matrix/BinaryMatrixOperator.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Number.h"

using ns::Ref;

NS_REGISTER_CLASS(BinaryMatrixOperator, MathMatrix, 0)

BinaryMatrixOperator* BinaryMatrixOperator::initWithOperands(const ns::Object* left,
                                                             const ns::Object* right) {
  setOperands(left, right);
  return this;
}

namespace {
// Replaces an operand slot; false when nothing changed.
bool replaceOperand(Ref<MathMatrix>& slot, const ns::Object* o) {
  if (o == slot.get()) return false;
  // Null passes this test, so it empties a filled slot and counts as a change.
  if (o && !ns::as<MathMatrix>(o)) return false;
  slot = const_cast<MathMatrix*>(static_cast<const MathMatrix*>(o));
  return true;
}
}  // namespace

void BinaryMatrixOperator::setLeftOperand(const ns::Object* m) {
  if (replaceOperand(myLeftOperand, m)) invalidate();
}

void BinaryMatrixOperator::setRightOperand(const ns::Object* m) {
  if (replaceOperand(myRightOperand, m)) invalidate();
}

void BinaryMatrixOperator::setOperands(const ns::Object* left, const ns::Object* right) {
  setLeftOperand(left);
  setRightOperand(right);
}

// MathMatrix::setToMatrix and setToCopyOfMatrix come through here as well and so clear the flag;
// an operator that fills itself with them has to set it afterwards.
void BinaryMatrixOperator::setToEmptyCopyOfMatrix(const ns::Object* m) {
  MathMatrix::setToEmptyCopyOfMatrix(m);
  invalidate();
}

Ref<MathMatrix> BinaryMatrixOperator::emancipateWithMaxRetainCount(std::uint32_t n) {
  // The base hands back the receiver, or a copy when more than n hold it. In the copy case the
  // receiver keeps its operands.
  Ref<MathMatrix> r = MathMatrix::emancipateWithMaxRetainCount(n);
  if (auto* op = ns::as<BinaryMatrixOperator>(r.get())) {
    op->myLeftOperand = nullptr;
    op->myRightOperand = nullptr;
    op->myCalculated = true;
  }
  return r;
}

bool BinaryMatrixOperator::isEmancipatedWithMaxRetainCount(std::uint32_t n) const {
  return MathMatrix::isEmancipatedWithMaxRetainCount(n) && !myLeftOperand && !myRightOperand;
}

bool BinaryMatrixOperator::isCalculated() const {
  return myCalculated && (!myLeftOperand || myLeftOperand->isCalculated()) &&
         (!myRightOperand || myRightOperand->isCalculated());
}

bool BinaryMatrixOperator::calculateOperands() {
  // Left comes first; if it stays uncalculated, the right one is not touched.
  for (MathMatrix* operand : {myLeftOperand.get(), myRightOperand.get()}) {
    if (!operand) continue;
    operand->calculate();
    if (!operand->isCalculated()) return false;
  }
  return true;
}

void BinaryMatrixOperator::calculate() {
  // With the flag set the entries stay as they are, even if an operand was just calculated anew.
  if (calculateOperands() && !myCalculated) doCustomCalculation();
}

BinaryMatrixOperator* BinaryMatrixOperator::calculateWith(const ns::Object* left,
                                                          const ns::Object* right) {
  setOperands(left, right);
  calculate();
  return this;
}

BinaryMatrixOperator* BinaryMatrixOperator::recalculate() {
  if (calculateOperands()) doCustomCalculation();
  return this;
}

BinaryMatrixOperator* BinaryMatrixOperator::doCustomCalculation() {
  myCalculated = true;
  return this;
}

Ref<MathMatrix> BinaryMatrixOperator::undo() {
  if (!myLeftOperand) return Ref<MathMatrix>(this);
  return myLeftOperand;
}

// The copy shares the operands with src instead of cloning them.
void BinaryMatrixOperator::assignCopyOf(const MathMatrix& src) {
  MathMatrix::assignCopyOf(src);
  if (const auto* op = ns::as<BinaryMatrixOperator>(&src)) {
    myLeftOperand = op->myLeftOperand;
    myRightOperand = op->myRightOperand;
    myCalculated = op->myCalculated;
  }
}

void BinaryMatrixOperator::encodeWithCoder(ns::Coder& coder) const {
  MathMatrix::encodeWithCoder(coder);
  // initWithCoder reads in this same order: matrix, left, right, flag.
  coder.encodeObject(myLeftOperand.get());
  coder.encodeObject(myRightOperand.get());
  const std::int8_t calculated = myCalculated ? 1 : 0;
  coder.encodeValue("c", calculated);
}

Ref<ns::Object> BinaryMatrixOperator::initWithCoder(ns::Coder& coder) {
  MathMatrix::initWithCoder(coder);
  myLeftOperand = coder.decodeObjectOf<MathMatrix>();
  myRightOperand = coder.decodeObjectOf<MathMatrix>();
  myCalculated = coder.decodeValue<std::int8_t>("c") != 0;
  return Ref<ns::Object>(this);
}

void BinaryMatrixOperator::takeOverResult(Ref<MathMatrix> result) {
  Ref<MathMatrix> free = result->emancipate();
  result = nullptr;
  setToMatrix(free.get());
  // Set last, since setToMatrix clears the flag on its way.
  myCalculated = true;
}

std::optional<double> BinaryMatrixOperator::numberFrom(const ns::Object* o, const char* selector) {
  // A matrix or number answers with its doubleValue whatever the selector says; other objects are
  // asked by selector. Null, a missing operation or an answer that is not a number gives nullopt.
  if (const auto* m = ns::as<MathMatrix>(o)) return m->doubleValue();
  if (const auto* n = ns::as<ns::Number>(o)) return n->doubleValue();
  if (!o || !o->respondsTo(selector)) return std::nullopt;
  auto answer = ns::as<ns::Number>(const_cast<ns::Object*>(o)->perform(selector));
  if (!answer) return std::nullopt;
  return answer->doubleValue();
}

bool BinaryMatrixOperator::settledWithoutBothOperands() {
  if (myLeftOperand && myRightOperand) return false;
  const Ref<MathMatrix> single = myLeftOperand ? myLeftOperand : myRightOperand;
  if (single) setToCopyOfMatrix(single.get());
  myCalculated = static_cast<bool>(single);
  return true;
}
