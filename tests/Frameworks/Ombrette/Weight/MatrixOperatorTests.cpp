#include <gtest/gtest.h>

#include "Frameworks/Ombrette/Matrix/MathMatrix.h"
#include "Frameworks/Ombrette/Matrix/PowerMatrix.h"
#include "Frameworks/Ombrette/Matrix/ScaleMatrix.h"
#include "Frameworks/Ombrette/Matrix/SumMatrix.h"
#include "MatrixFixtures.h"

using ns::Ref;

TEST(MatrixOperators, Sums) {
  auto m = numeric({{1, 2}, {3, 4}});
  auto three = ns::make<MathMatrix>();
  three->initRowsColsAndValueWithCoefficients(2, 2, 3.0, false);
  auto sum = m->sumWith(three);
  EXPECT_TRUE(sum->isCalculated());
  EXPECT_EQ(values(*sum), (Rows{{4, 5}, {6, 7}}));
  EXPECT_FALSE(m->sumWith(numeric({{1, 2, 3}, {4, 5, 6}}))->isCalculated());

  auto s = scalar(1.5)->sumWith(scalar(2));
  EXPECT_EQ(s->doubleValue(), 3.5);
  EXPECT_FALSE(s->hasCoefficients());
  EXPECT_EQ(values(*m->differenceTo(numeric({{1, 1}, {1, 1}}))), (Rows{{0, 1}, {2, 3}}));
  // One operand alone: a deep copy.
  auto single = m->sumWith(nullptr);
  EXPECT_TRUE(single->isCalculated());
  EXPECT_NE(single->matrixAt(0), m->matrixAt(0));
}

TEST(MatrixOperators, Products) {
  auto a = numeric({{1, 2, 3}, {4, 5, 6}});
  auto b = numeric({{7, 8}, {9, 10}, {11, 12}});
  EXPECT_EQ(values(*a->productWith(b)), (Rows{{58, 64}, {139, 154}}));
  EXPECT_EQ(scalar(2)->productWith(scalar(3))->doubleValue(), 6);
  EXPECT_FALSE(a->productWith(a)->isCalculated());

  auto col = ns::make<MathMatrix>();
  col->initRowsColsAndValueWithCoefficients(2, 1, 2.0, false);
  auto row = ns::make<MathMatrix>();
  row->initRowsColsAndValueWithCoefficients(1, 2, 3.0, false);
  auto p = col->productWith(row);
  EXPECT_EQ(p->rows(), 2u);
  EXPECT_EQ(p->columns(), 2u);
  EXPECT_FALSE(p->hasCoefficients());
  // The value stands for every entry: the same as the product of the
  // operands made explicit.
  EXPECT_EQ(p->doubleValue(), 6);
  col->convertToRealMatrix();
  row->convertToRealMatrix();
  EXPECT_EQ(values(*col->productWith(row)), (Rows{{6, 6}, {6, 6}}));
  auto wide = ns::make<MathMatrix>();
  wide->initRowsColsAndValueWithCoefficients(1, 3, 2.0, false);
  auto tall = ns::make<MathMatrix>();
  tall->initRowsColsAndValueWithCoefficients(3, 1, 3.0, false);
  EXPECT_EQ(wide->productWith(tall)->doubleValue(), 18);
  // One rule with entries: the value is the product's own, that of its entry.
  wide->convertToRealMatrix();
  tall->convertToRealMatrix();
  auto inner = wide->productWith(tall);
  EXPECT_EQ(values(*inner), (Rows{{18}}));
  EXPECT_EQ(inner->doubleValue(), 18);
}

TEST(MatrixOperators, ScalingCopiesDeeply) {
  auto nested = ns::make<MathMatrix>();
  nested->initRowsColsAndValueWithCoefficients(1, 1, 1.0, true);
  nested->putMatrixAt(numeric({{1, 2}}).get(), 1, 1);
  auto same = nested->scaleWith(1.0);
  EXPECT_NE(same->matrixAt(0), nested->matrixAt(0));
  auto twice = nested->scaleWith(2);
  EXPECT_EQ(twice->doubleValue(), 2);
  EXPECT_EQ(values(*twice->matrixAt(0)), (Rows{{2, 4}}));
  EXPECT_EQ(values(*nested->matrixAt(0)), (Rows{{1, 2}}));
}

TEST(MatrixOperators, PowersAndTaylorSums) {
  auto a = numeric({{1, 1, 0}, {0, 1, 1}, {1, 0, 1}});
  EXPECT_EQ(values(*a->powerOfExponent(0)), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  auto a2 = a->productWith(a);
  auto a3 = a2->productWith(a);
  auto a4 = a3->productWith(a);
  EXPECT_EQ(values(*a->powerOfExponent(2)), values(*a2));
  EXPECT_EQ(values(*a->powerOfExponent(4)), values(*a4));
  EXPECT_EQ(values(*a->powerOfExponent(5)), values(*a4->productWith(a)));
  EXPECT_EQ(values(*a->powerOfExponent(6)), values(*a3->productWith(a3)));
  EXPECT_FALSE(numeric({{1, 2}, {2, 4}})->powerOfExponent(-1)->isCalculated());
  EXPECT_EQ(values(*numeric({{1, 2}, {3, 4}})->powerOfExponent(-1)), (Rows{{-2, 1}, {1.5, -0.5}}));
  EXPECT_FALSE(numeric({{1, 2}})->powerOfExponent(2)->isCalculated());

  auto m = numeric({{1, 2}, {0, 1}});
  auto m2 = m->productWith(m);
  auto m3 = m2->productWith(m);
  auto id = ns::make<MathMatrix>();
  id->initIdentityMatrixOfWidth(2);
  EXPECT_EQ(values(*m->taylorOfExponent(0)), values(*id));
  EXPECT_EQ(values(*m->taylorOfExponent(2)), values(*id->sumWith(m)->sumWith(m2)));
  EXPECT_EQ(values(*m->taylorOfExponent(3)),
            values(*id->sumWith(m)->sumWith(m2)->sumWith(m3->scaleWith(0.5))));
  // Long sums keep a finite divisor.
  auto big = scalar(0.5)->taylorOfExponent(30);
  EXPECT_TRUE(big->isCalculated());
  EXPECT_TRUE(std::isfinite(big->doubleValueAt(1, 1)));
}

TEST(MatrixOperators, AdjointInverseAffineDifference) {
  auto m = numeric({{1, 2}, {3, 4}});
  auto adj = m->adjoint();
  EXPECT_EQ(values(*adj), (Rows{{4, -2}, {-3, 1}}));
  EXPECT_EQ(adj->doubleValue(), -2);
  EXPECT_EQ(values(*m->inverse()), (Rows{{-2, 1}, {1.5, -0.5}}));
  EXPECT_FALSE(numeric({{1, 2}, {2, 4}})->inverse()->isCalculated());
  EXPECT_EQ(values(*numeric({{0, 1, 0}, {0, 0, 2}})->affineDifference()), (Rows{{1, 0}, {0, 2}}));
  EXPECT_FALSE(numeric({{1}, {2}})->affineDifference()->isCalculated());
}

TEST(MatrixOperators, StripFlattensNestedMatrices) {
  auto nested = ns::make<MathMatrix>();
  nested->initRowsColsAndValueWithCoefficients(1, 3, 0.0, true);
  for (std::uint32_t j = 1; j <= 3; ++j)
    nested->putMatrixAt(numeric({{double(j)}, {double(10 * j)}}).get(), 1, j);
  auto s = nested->strip();
  EXPECT_TRUE(s->isCalculated());
  EXPECT_TRUE(s->isNumeric());
  EXPECT_EQ(values(*s), (Rows{{1, 2, 3}, {10, 20, 30}}));
  EXPECT_EQ(values(*s->strip()), values(*s));
  EXPECT_EQ(nested->rank(), 1);
  // A transposed numeric matrix strips to what it shows.
  auto t = numeric({{1, 2, 3}});
  t->transpose();
  EXPECT_EQ(values(*t->strip()), (Rows{{1}, {2}, {3}}));
  EXPECT_EQ(values(*numeric({{1, 2}})->quadraticForm()), (Rows{{1, 2}, {2, 4}}));
}

TEST(MatrixOperators, ReplacedOperandsInvalidateUntilCalculated) {
  auto op = ns::make<SumMatrix>();
  op->calculateWith(scalar(1).get(), scalar(2).get());
  EXPECT_EQ(op->doubleValue(), 3);
  ASSERT_NE(op->result(), nullptr);
  op->setRightOperand(scalar(5).get());
  EXPECT_FALSE(op->isCalculated());
  EXPECT_EQ(op->result(), nullptr);
  op->setLeftOperand(ns::Number::withInt(4).get());  // not a matrix: ignored
  op->calculate();
  EXPECT_EQ(op->doubleValue(), 6);

  // Changes inside an operand show only after recalculate.
  auto left = scalar(1);
  op->setLeftOperand(left.get());
  op->calculate();
  left->setDoubleValue(10);
  op->calculate();
  EXPECT_EQ(op->doubleValue(), 6);
  op->recalculate();
  EXPECT_EQ(op->doubleValue(), 15);

  auto scale = ns::make<ScaleMatrix>();
  scale->setLeftOperand(scalar(3).get());
  scale->setRightOperand(ns::Number::withDouble(2).get());
  scale->calculate();
  EXPECT_EQ(scale->doubleValue(), 6);
  EXPECT_EQ(scale->rightOperand(), nullptr);

  auto power = ns::make<PowerMatrix>();
  power->setRightOperand(ns::Number::withInt(3).get());
  EXPECT_EQ(power->exponent(), 3);
}

TEST(MatrixOperators, FailedEntriesFailTheResult) {
  // Entries that cannot be summed (a 1x2 and a 2x1 block) fail the sum.
  auto p = ns::make<MathMatrix>();
  p->initRowsColsAndValueWithCoefficients(1, 1, 0.0, true);
  p->putMatrixAt(numeric({{1, 2}}).get(), 1, 1);
  auto q = ns::make<MathMatrix>();
  q->initRowsColsAndValueWithCoefficients(1, 1, 0.0, true);
  q->putMatrixAt(numeric({{1}, {2}}).get(), 1, 1);
  auto sum = p->sumWith(q);
  EXPECT_FALSE(sum->isCalculated());
  EXPECT_FALSE(p->XsumWith(q));
  EXPECT_FALSE(p->productWith(p)->isCalculated());
  EXPECT_FALSE(p->XproductWith(p));
}

TEST(MatrixOperators, EmancipationAndIndependentResults) {
  auto a = numeric({{1, 2}});
  auto b = numeric({{3, 4}});
  Ref<MathMatrix> sum = a->sumWith(b);
  auto* op = static_cast<SumMatrix*>(sum.get());
  EXPECT_EQ(op->leftOperand(), a.get());
  EXPECT_FALSE(sum->isEmancipated());
  Ref<MathMatrix> free = sum->emancipate();
  EXPECT_EQ(op->leftOperand(), nullptr);
  EXPECT_TRUE(op->isCalculated());
  free = nullptr;
  EXPECT_TRUE(sum->isEmancipated());

  Ref<MathMatrix> x = a->XsumWith(b);
  ASSERT_TRUE(x);
  EXPECT_TRUE(x->isMemberOfClass(MathMatrix::staticClass()));
  EXPECT_EQ(values(*x), (Rows{{4, 6}}));
  EXPECT_EQ(values(*a->XscaleWith(2)), (Rows{{2, 4}}));
  EXPECT_FALSE(numeric({{1, 2}, {2, 4}})->Xinverse());
  EXPECT_EQ(values(*numeric({{1, 2}, {3, 4}})->Xadjoint()), (Rows{{4, -2}, {-3, 1}}));
}

TEST(MatrixOperators, UndoAnswersTheLeftOperand) {
  auto a = scalar(2);
  Ref<MathMatrix> s = a->scaleWith(3);
  EXPECT_EQ(s->undo().get(), a.get());
  EXPECT_EQ(a->undo().get(), a.get());
}
