#pragma once
// A matrix that computes itself from a left and a right operand. It keeps
// its result until an operand or parameter is replaced; nothing watches the
// operands' contents, so a change inside an operand shows after recalculate.
// Emancipation turns it into a plain result without operands.

#include "Frameworks/Ombrette/Matrix/MathMatrix.h"

class BinaryMatrixOperator : public MathMatrix {
  NS_CLASS(BinaryMatrixOperator)
 public:
  BinaryMatrixOperator* initWithOperands(const ns::Object* left, const ns::Object* right);

  // The same object changes nothing; an object that is not a matrix is
  // ignored; otherwise the operand is replaced and the result invalidated.
  virtual void setLeftOperand(const ns::Object* m);
  virtual void setRightOperand(const ns::Object* m);
  void setOperands(const ns::Object* left, const ns::Object* right);
  MathMatrix* leftOperand() const { return myLeftOperand.get(); }
  MathMatrix* rightOperand() const { return myRightOperand.get(); }

  void setToEmptyCopyOfMatrix(const ns::Object* m) override;
  ns::Ref<MathMatrix> emancipateWithMaxRetainCount(std::uint32_t n) override;
  bool isEmancipatedWithMaxRetainCount(std::uint32_t n) const override;

  // The own flag and the operands' answers.
  bool isCalculated() const override;
  // Calculates the operands, then the receiver when its flag is clear.
  void calculate() override;
  BinaryMatrixOperator* calculateWith(const ns::Object* left, const ns::Object* right);
  // Calculates the operands, then the receiver whatever its flag.
  BinaryMatrixOperator* recalculate();
  // The hook each concrete operator replaces; the base sets the flag.
  virtual BinaryMatrixOperator* doCustomCalculation();
  // The receiver when calculated, else null.
  MathMatrix* result() { return isCalculated() ? this : nullptr; }
  // The left operand (the receiver without one); the caller drops the operator.
  ns::Ref<MathMatrix> undo() override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  void assignCopyOf(const MathMatrix& src) override;
  // Calculates both operands; false when one stays uncalculated.
  bool calculateOperands();
  void setCalculated(bool flag) { myCalculated = flag; }
  void invalidate() { myCalculated = false; }
  // Without both operands: the deep copy of the one there is (calculated),
  // or not calculated without any; answers whether that settled it.
  bool settledWithoutBothOperands();
  // Takes over a calculated result, emancipated, and marks the receiver calculated.
  void takeOverResult(ns::Ref<MathMatrix> result);
  // The number an object stands for: a matrix's or number's value, or the
  // answer of its named operation (doubleValue, intValue).
  static std::optional<double> numberFrom(const ns::Object* o, const char* selector);

  ns::Ref<MathMatrix> myLeftOperand;
  ns::Ref<MathMatrix> myRightOperand;
  bool myCalculated = false;
};
