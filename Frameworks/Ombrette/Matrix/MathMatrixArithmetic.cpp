// The arithmetic of MathMatrix: the operator factories, the independent X
// results, determinants, minors and the rank.

#include <algorithm>
#include <cmath>

#include "Frameworks/Ombrette/Matrix/AdjointMatrix.h"
#include "Frameworks/Ombrette/Matrix/AffineDifferenceMatrix.h"
#include "Frameworks/Ombrette/Matrix/InverseMatrix.h"
#include "Frameworks/Ombrette/Matrix/MathMatrix.h"
#include "Frameworks/Ombrette/Matrix/PowerMatrix.h"
#include "Frameworks/Ombrette/Matrix/ProductMatrix.h"
#include "Frameworks/Ombrette/Matrix/ScaleMatrix.h"
#include "Frameworks/Ombrette/Matrix/StripMatrix.h"
#include "Frameworks/Ombrette/Matrix/SumMatrix.h"
#include "Frameworks/Ombrette/Matrix/TaylorMatrix.h"

using ns::Ref;

namespace {

// Runs the operator and hands it back as its own result, typed as its base. A failed calculation
// gives no null here: callers see it only through isCalculated on the matrix they receive.
template <class Op>
Ref<MathMatrix> calculated(Ref<Op> op) {
  op->calculate();
  return op;
}

template <class Op>
Ref<MathMatrix> binary(const MathMatrix* left, const MathMatrix* right) {
  auto op = ns::make<Op>();
  op->initWithOperands(left, right);
  return calculated(op);
}

template <class Op>
Ref<MathMatrix> unary(const MathMatrix* operand) {
  auto op = ns::make<Op>();
  op->initWithOperand(operand);
  return calculated(op);
}

// Both the exponent and the operand must be in place before calculated runs, since the calculation
// reads them at once.
template <class Op>
Ref<MathMatrix> withExponent(const MathMatrix* operand, std::int32_t n) {
  auto op = ns::make<Op>();
  op->setExponent(n);
  op->setLeftOperand(operand);
  return calculated(op);
}

}  // namespace

// Recurses through every nesting level, scaling the value of each matrix it meets. An entry
// referenced from two slots would be scaled once for each slot.
void MathMatrix::scaleInPlace(double factor) {
  myValue *= factor;
  for (auto& e : held()) e->scaleInPlace(factor);
}

Ref<MathMatrix> MathMatrix::scaleWith(double scalar) const {
  auto op = ns::make<ScaleMatrix>();
  op->setScalar(scalar);
  op->setLeftOperand(this);
  return calculated(op);
}

Ref<MathMatrix> MathMatrix::sumWith(const MathMatrix* m) const {
  return binary<SumMatrix>(this, m);
}

// Adds the receiver to -1 times m. The scaled temporary lives until the end of the return
// statement, so its raw pointer stays valid while sumWith calculates. A null m is passed on as a
// missing operand.
Ref<MathMatrix> MathMatrix::differenceTo(const MathMatrix* m) const {
  return sumWith(m ? m->scaleWith(-1).get() : nullptr);
}

Ref<MathMatrix> MathMatrix::productWith(const MathMatrix* m) const {
  return binary<ProductMatrix>(this, m);
}

Ref<MathMatrix> MathMatrix::powerOfExponent(std::int32_t n) const {
  return withExponent<PowerMatrix>(this, n);
}

Ref<MathMatrix> MathMatrix::taylorOfExponent(std::int32_t n) const {
  return withExponent<TaylorMatrix>(this, n);
}

Ref<MathMatrix> MathMatrix::adjoint() const { return unary<AdjointMatrix>(this); }
Ref<MathMatrix> MathMatrix::inverse() const { return unary<InverseMatrix>(this); }
Ref<MathMatrix> MathMatrix::affineDifference() const { return unary<AffineDifferenceMatrix>(this); }
Ref<MathMatrix> MathMatrix::undress() const { return unary<UndressMatrix>(this); }
Ref<MathMatrix> MathMatrix::strip() const { return unary<StripMatrix>(this); }

// Multiplies the transposed strip by the strip. A strip of 2 rows and 3 columns therefore gives a
// 3 by 3 result. The left factor is stripped from a copy and then transposed in place, which
// leaves the receiver as it was.
Ref<MathMatrix> MathMatrix::quadraticForm() const {
  Ref<MathMatrix> left = copyMatrix()->strip();
  left->transpose();
  return left->productWith(strip().get());
}

// ---- independent results

ns::Class& MathMatrix::XresultClass() const { return MathMatrix::staticClass(); }

// Turns an operator's result into a plain matrix of the class XresultClass names. The empty copy
// of the receiver comes first and the content second, so that the content is what remains where
// the two overlap. Null means the operator failed or the class did not yield a MathMatrix.
Ref<MathMatrix> MathMatrix::xResultForMatrix(Ref<MathMatrix> m) const {
  // A failed operator would read as calculated once emancipated: test first.
  if (!m || !m->isCalculated()) return nullptr;
  Ref<MathMatrix> free = m->emancipate();
  m = nullptr;
  Ref<MathMatrix> r = ns::as<MathMatrix>(XresultClass().instantiate());
  if (!r) return nullptr;
  r->setToEmptyCopyOfMatrix(this);
  r->setToMatrix(free.get());
  return r;
}

Ref<MathMatrix> MathMatrix::XscaleWith(double s) const { return xResultForMatrix(scaleWith(s)); }
Ref<MathMatrix> MathMatrix::XsumWith(const MathMatrix* m) const {
  return xResultForMatrix(sumWith(m));
}
Ref<MathMatrix> MathMatrix::XdifferenceTo(const MathMatrix* m) const {
  return xResultForMatrix(differenceTo(m));
}
Ref<MathMatrix> MathMatrix::XproductWith(const MathMatrix* m) const {
  return xResultForMatrix(productWith(m));
}
Ref<MathMatrix> MathMatrix::XpowerOfExponent(std::int32_t n) const {
  return xResultForMatrix(powerOfExponent(n));
}
Ref<MathMatrix> MathMatrix::XtaylorOfExponent(std::int32_t n) const {
  return xResultForMatrix(taylorOfExponent(n));
}
Ref<MathMatrix> MathMatrix::Xadjoint() const { return xResultForMatrix(adjoint()); }
Ref<MathMatrix> MathMatrix::Xinverse() const { return xResultForMatrix(inverse()); }
Ref<MathMatrix> MathMatrix::XaffineDifference() const {
  return xResultForMatrix(affineDifference());
}
Ref<MathMatrix> MathMatrix::XquadraticForm() const { return xResultForMatrix(quadraticForm()); }
Ref<MathMatrix> MathMatrix::Xundress() const { return xResultForMatrix(undress()); }
Ref<MathMatrix> MathMatrix::Xstrip() const { return xResultForMatrix(strip()); }

// ---- determinant, minors, rank

double MathMatrix::determinant() const {
  // Zero is also the answer for a matrix that is not calculated or not square, so a caller who
  // must tell these from a singular matrix has to test them first.
  if (!isCalculated()) return 0;
  // Without entries the strip has the receiver's shape: no need to make it.
  if (!myHasArray) return rows() == 1 && columns() == 1 ? myValue : 0;
  const Ref<MathMatrix> s = strip();
  // The shape that counts is the strip's, not the receiver's: a row of two blocks, each 2 by 1, is
  // 1 by 2 outside but strips to 2 by 2.
  if (s->rows() != s->columns()) return 0;
  if (isNumeric()) {
    double d = 0;
    for (std::uint32_t i = 1; i <= rows(); ++i)
      d += doubleValueAt(static_cast<std::int32_t>(i), 1) * minorAt(1, i);
    return d;
  }
  // A nested matrix hands over to its strip, provided that flattening left only numbers.
  return s->isNumeric() ? s->determinant() : 0;
}

// Returns the minor with its sign already applied, so callers must not add one: i = 1 and j = 2
// give a factor of -1. A missing minor matrix counts as 1, the determinant of an empty matrix.
// This and determinant call each other.
double MathMatrix::minorAt(std::int64_t i, std::int64_t j) const {
  const Ref<MathMatrix> m = minorMatrixAtAsCopy(i, j, false);
  if (!m) return 1;
  return std::pow(-1.0, static_cast<double>(i + j)) * m->determinant();
}

// An index outside the matrix gives 1, the same answer as a missing minor matrix.
double MathMatrix::minorAt(std::uint64_t k) const {
  const auto r = rowOfIndex(k);
  if (r == ns::NotFound) return 1;
  return minorAt(static_cast<std::int64_t>(r), static_cast<std::int64_t>(colOfIndex(k)));
}

namespace {
// The largest rank among the copies with one row removed; -1 without rows.
std::int32_t rankWithoutOneRow(const MathMatrix& m) {
  std::int32_t best = -1;
  for (std::uint32_t r = 1; r <= m.rows(); ++r) {
    Ref<MathMatrix> c = m.copyMatrix();
    // A row that cannot be removed counts as rank 0, which still beats the starting -1.
    best = std::max(best, c->removeRowAt(r) ? c->rank() : 0);
  }
  return best;
}
}  // namespace

// Reduces every shape to square determinants. A singular 3 by 3 matrix loses one row at a time;
// each 2 by 3 copy is transposed to 3 by 2, loses a row again and ends as a 2 by 2 determinant.
// The answer is -1 when the matrix is not calculated or its strip is not numeric.
std::int32_t MathMatrix::rank() const {
  if (!isCalculated()) return -1;
  if (!isNumeric()) {
    const Ref<MathMatrix> s = strip();
    return s->isNumeric() ? s->rank() : -1;
  }
  if (rows() > columns()) return rankWithoutOneRow(*this);
  if (columns() > rows()) {
    Ref<MathMatrix> t = copyMatrix();
    t->transpose();
    return t->rank();
  }
  // The comparison is exact, without a tolerance: any nonzero determinant means full rank.
  if (determinant() != 0) return static_cast<std::int32_t>(rows());
  return rankWithoutOneRow(*this);
}
