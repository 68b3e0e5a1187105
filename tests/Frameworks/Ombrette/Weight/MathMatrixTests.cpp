/*
 * Tests MathMatrix on small matrices whose results can be worked out by hand. The fixtures numeric
 * and scalar build the operands, and values reads a matrix back as rows for comparison. Rows and
 * columns count from 1, while a single index counts from 0 along the rows. Entries are matrices
 * held by reference, so several tests compare pointers to tell a shared entry from a duplicate.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Frameworks/Ombrette/Matrix/MathMatrix.h"
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "MatrixFixtures.h"

using ns::NotFound;
using ns::Ref;

// A new matrix holds just a value and no entry objects; converting it makes one entry that takes
// over the value 1.
TEST(MathMatrix, NewMatrixIsTheScalarOne) {
  auto m = ns::make<MathMatrix>();
  EXPECT_EQ(m->rows(), 1u);
  EXPECT_EQ(m->columns(), 1u);
  EXPECT_EQ(m->doubleValue(), 1.0);
  EXPECT_FALSE(m->hasCoefficients());
  EXPECT_TRUE(m->isRegular());
  EXPECT_EQ(m->coeffClass(), &MathMatrix::staticClass());
  m->convertToRealMatrix();
  ASSERT_TRUE(m->hasCoefficients());
  EXPECT_EQ(m->doubleValueAt(1, 1), 1.0);

  auto n = ns::make<MathMatrix>();
  // Row and column counts below 1 are raised to 1.
  n->initRowsColsAndValueWithCoefficients(0, -3, 2.0, false);
  EXPECT_EQ(n->rows(), 1u);
  EXPECT_EQ(n->columns(), 1u);
  // Without entries the value is set, and entry reads answer 0.
  n->setDoubleValueAt(5, 1, 1);
  EXPECT_EQ(n->doubleValue(), 5);
  EXPECT_EQ(n->doubleValueAt(1, 1), 0);
  EXPECT_EQ(MathMatrix::staticClass().version(), 2);
}

TEST(MathMatrix, TranspositionMapsIndices) {
  auto m = numeric({{1, 2, 3}, {4, 5, 6}});
  m->transpose();
  EXPECT_EQ(m->rows(), 3u);
  EXPECT_EQ(m->columns(), 2u);
  EXPECT_EQ(values(*m), (Rows{{1, 4}, {2, 5}, {3, 6}}));
  // Transposing leaves the stored entries in place and maps the indices. Position (1, 2) is stored
  // at (2, 1), which in rows of three is index (2 - 1) * 3 + 0 = 3.
  EXPECT_EQ(m->indexAt(1, 2), 3u);
  EXPECT_EQ(m->index(1), 3u);
  EXPECT_EQ(m->matrixAt(1), m->entries()[3].get());
  // The transposed matrix has three rows and six entries, so row 4 and index 6 are both one past
  // the end.
  EXPECT_EQ(m->indexAt(4, 1), NotFound);
  EXPECT_EQ(m->index(6), NotFound);
  EXPECT_EQ(m->matrixAt(0, 1), nullptr);
  std::uint64_t r = 0;
  std::uint64_t c = 0;
  m->getRowAndColOfMatrix(&r, &c, m->entries()[1].get());  // stored (1, 2)
  EXPECT_EQ(r, 2u);
  EXPECT_EQ(c, 1u);
  // An entry that is not found is reported through the out parameters as NotFound.
  m->getRowAndColOfMatrix(&r, &c, nullptr);
  EXPECT_EQ(r, NotFound);
  // The plain values come out in the transposed order, not in the stored one.
  EXPECT_EQ(m->doubleValuePtr(), (std::vector<double>{1, 4, 2, 5, 3, 6}));
}

TEST(MathMatrix, RowAndColumnEdits) {
  auto m = numeric({{1, 2}, {3, 4}});
  auto row = numeric({{7, 8}});
  // The position is the one the new row will take, from 1 to rows + 1, so 3 appends to two rows.
  EXPECT_TRUE(m->insertRowAt(row, 3));
  EXPECT_EQ(values(*m), (Rows{{1, 2}, {3, 4}, {7, 8}}));
  EXPECT_FALSE(m->insertRowAt(row, 0));
  // There are three rows by now, so 4 would be the last position allowed.
  EXPECT_FALSE(m->insertRowAt(row, 5));
  // A row must have as many columns as the matrix; the scalar in the next check fails for the same
  // reason.
  EXPECT_FALSE(m->insertRowAt(numeric({{1, 2, 3}}), 1));
  EXPECT_FALSE(m->insertRowAt(scalar(2), 1));
  EXPECT_TRUE(m->removeRowAt(2));
  EXPECT_EQ(values(*m), (Rows{{1, 2}, {7, 8}}));
  // The new column takes position 2 and is filled with 1.
  m->insertColumn(2);
  EXPECT_EQ(values(*m), (Rows{{1, 1, 2}, {7, 1, 8}}));
  EXPECT_TRUE(m->removeColAt(1));
  EXPECT_EQ(values(*m), (Rows{{1, 2}, {1, 8}}));
  m->modifyRowsTo(4);
  EXPECT_EQ(m->rows(), 4u);
  m->modifyRowsTo(1);
  EXPECT_EQ(values(*m), (Rows{{1, 2}}));
  // A matrix keeps at least one row: 0 is taken as 1, and removing the last row is refused.
  m->modifyRowsTo(0);
  EXPECT_EQ(m->rows(), 1u);
  EXPECT_FALSE(m->removeRowAt(1));
  EXPECT_EQ(values(*m), (Rows{{1, 2}}));

  // Rows of a transposed matrix are its stored columns.
  auto t = numeric({{1, 2}, {3, 4}});
  t->transpose();
  // Before the insertion the matrix reads {1, 3}, {2, 4}, and the new row goes between the two.
  EXPECT_TRUE(t->insertRowAt(numeric({{5, 6}}), 2));
  EXPECT_EQ(values(*t), (Rows{{1, 3}, {5, 6}, {2, 4}}));

  auto bare = ns::make<MathMatrix>();
  // Without entries the dimensions can be set alone, and doing so makes no entries.
  bare->setRows(3);
  bare->setColumns(2);
  EXPECT_EQ(bare->rows(), 3u);
  EXPECT_EQ(bare->columns(), 2u);
  EXPECT_FALSE(bare->hasCoefficients());
}

TEST(MathMatrix, PutMatrixChecksTheEntryClass) {
  auto m = ns::make<MathMatrix>();
  m->initRowsColsAndValueWithCoefficients(2, 1, 0.0, false);
  auto e = ns::make<MatrixEvent>();
  // The first accepted entry also makes the matrix allocate its entries.
  EXPECT_TRUE(m->putMatrixAt(e.get(), 2, 1));  // an event is a matrix
  EXPECT_TRUE(m->hasCoefficients());
  EXPECT_EQ(m->matrixAt(2, 1), e.get());
  // The answer tells whether the class fits, not whether something was stored, so it is true even
  // here.
  EXPECT_TRUE(m->putMatrixAt(scalar(3).get(), 9, 9));  // out of range: nothing
  m->setCoeffClass(&MatrixEvent::staticClass());       // ignored: there are entries
  EXPECT_EQ(m->coeffClass(), &MathMatrix::staticClass());

  auto events = ns::make<MathMatrix>();
  events->setCoeffClass(&MatrixEvent::staticClass());
  // A plain matrix is not a MatrixEvent, so it is refused, and the refusal makes no entries
  // either.
  EXPECT_FALSE(events->putMatrixAt(scalar(3).get(), 1, 1));
  EXPECT_FALSE(events->hasCoefficients());
}

TEST(MathMatrix, CopySharesAndCloneDuplicatesEntries) {
  auto m = numeric({{1, 2}});
  auto copy = m->copyMatrix();
  auto clone = m->clone();
  // The write goes into the entry object. The copy shares that object and sees 9; the clone has
  // its own and keeps 1.
  m->setDoubleValueAt(9, 1, 1);
  EXPECT_EQ(copy->doubleValueAt(1, 1), 9);
  EXPECT_EQ(clone->doubleValueAt(1, 1), 1);

  auto target = ns::make<MathMatrix>();
  target->setToCopyOfMatrix(m.get());
  EXPECT_EQ(values(*target), (Rows{{9, 2}}));
  EXPECT_NE(target->matrixAt(0), m->matrixAt(0));
  target->setToMatrix(m.get());
  EXPECT_EQ(target->matrixAt(0), m->matrixAt(0));
  // A number is not a matrix, so the target stays as it was.
  target->setToEmptyCopyOfMatrix(ns::Number::withInt(3).get());  // ignored
  EXPECT_TRUE(target->hasCoefficients());
}

TEST(MathMatrix, SubAndMinorMatrices) {
  auto m = numeric({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // The selector has one character per row up to the end asked for, here 5, but the ones stop at
  // the last row, 3.
  EXPECT_EQ(m->rowSelectorFromTo(2, 5), std::optional<std::string>("01100"));
  EXPECT_FALSE(m->rowSelectorFromTo(0, 2));
  EXPECT_FALSE(m->rowSelectorFromTo(3, 2));
  EXPECT_EQ(values(*m->subMatrixFromToAsCopy(2, 2, 3, 3, true)), (Rows{{5, 6}, {8, 9}}));
  // An end beyond the matrix gives no result, unlike the selector above, which merely stops at the
  // last row.
  EXPECT_FALSE(m->subMatrixFromToAsCopy(2, 2, 4, 3, true));
  EXPECT_EQ(values(*m->rowMatrixAtAsCopy(2, false)), (Rows{{4, 5, 6}}));
  EXPECT_EQ(values(*m->colMatrixAtAsCopy(3, false)), (Rows{{3}, {6}, {9}}));
  // The minor at (i, j) removes row j and column i.
  EXPECT_EQ(values(*m->minorMatrixAtAsCopy(1, 2, false)), (Rows{{2, 3}, {8, 9}}));
  // The single index 1 is position (1, 2). The explicit type picks the overload that takes one
  // index.
  EXPECT_EQ(values(*m->minorMatrixAtAsCopy(std::uint64_t{1}, false)), (Rows{{2, 3}, {8, 9}}));
  EXPECT_FALSE(m->minorMatrixAtAsCopy(4, 1, false));
  EXPECT_FALSE(scalar(2)->minorMatrixAtAsCopy(1, 1, false));
  EXPECT_FALSE(m->subMatrixOfRowSelAndColSelAsCopy(std::nullopt, "1", false));
}

TEST(MathMatrix, DeterminantAndRank) {
  EXPECT_EQ(numeric({{1, 2}, {3, 4}})->determinant(), -2);
  // Along the first row: 2 * (3 * 2 - 2 * 1) - 0 + 1 * (1 * 1 - 3 * 1) = 8 - 2 = 6.
  EXPECT_EQ(numeric({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}})->determinant(), 6);
  // A matrix that is not square answers 0 and does not fail.
  EXPECT_EQ(numeric({{1, 2, 3}, {4, 5, 6}})->determinant(), 0);
  EXPECT_EQ(scalar(5)->determinant(), 5);
  // Removing row 1 and column 2 leaves 3, and the odd index sum 2 + 1 turns the sign.
  EXPECT_EQ(numeric({{1, 2}, {3, 4}})->minorAt(2, 1), -3);  // cofactor of (1, 2)

  struct Case {
    Ref<MathMatrix> m;
    std::int32_t rank;
  };
  // The cases cover dependent rows, all zeros, more rows than columns and the reverse, and
  // matrices without entries.
  const Case cases[] = {
      {numeric({{1, 2}, {2, 4}}), 1},
      {numeric({{0, 0}, {0, 0}}), 0},
      {numeric({{1, 0}, {0, 1}, {1, 1}}), 2},
      {numeric({{1, 2, 3}}), 1},
      {numeric({{1, 2, 3}, {2, 4, 6}, {1, 0, 0}}), 2},
      {scalar(3), 1},
      {scalar(0), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.m->rank(), c.rank) << ::testing::PrintToString(values(*c.m));
}

TEST(MathMatrix, Measures) {
  EXPECT_FALSE(scalar(5)->isZero());
  EXPECT_TRUE(scalar(0)->isZero());
  EXPECT_TRUE(scalar(0)->stripIsZero());
  EXPECT_FALSE(numeric({{1, -0.5}})->isPositive());
  // Zero counts as positive; a negative entry is what makes the answer false.
  EXPECT_TRUE(numeric({{0, 2}})->isPositive());
  auto column = numeric({{3}, {4}});
  // This is the sum of squares without the root: 9 + 16 = 25.
  EXPECT_EQ(column->euclideanValue(), 25);
  EXPECT_EQ(column->stripEuclideanValue(), 25);
  EXPECT_EQ(column->valueSum(), 7);
  EXPECT_TRUE(column->isNumeric());
  EXPECT_TRUE(column->hasNumericFormat());

  auto nested = ns::make<MathMatrix>();
  nested->initRowsColsAndValueWithCoefficients(1, 2, 0.0, true);
  nested->putMatrixAt(numeric({{1}, {2}}).get(), 1, 1);
  nested->putMatrixAt(numeric({{3}, {-4}}).get(), 1, 2);
  EXPECT_FALSE(nested->isNumeric());
  EXPECT_TRUE(nested->isWellDressed());
  // The strip variants go down into the entries: 1 + 4 + 9 + 16 = 30 for the squares and 1 + 2 + 3
  // - 4 = 2 for the sum.
  EXPECT_EQ(nested->stripEuclideanValue(), 30);
  EXPECT_EQ(nested->stripValueSum(), 2);
  EXPECT_FALSE(nested->stripIsPositive());
  // The entries are now a column and a row. Well dressed asks for entries of one shape, so the
  // answer turns false.
  nested->putMatrixAt(numeric({{3, 4}}).get(), 1, 2);
  EXPECT_FALSE(nested->isWellDressed());
}

TEST(MathMatrix, EqualityAndHash) {
  auto column = numeric({{1}, {2}});
  auto row = numeric({{1, 2}});
  // A column and a row with the same entries are equal, so their hashes must agree as well.
  EXPECT_TRUE(column->isEqual(row.get()));
  EXPECT_EQ(column->hash(), row->hash());
  EXPECT_FALSE(column->isEqual(numeric({{1}, {2}, {3}}).get()));
  EXPECT_FALSE(column->isEqual(scalar(0).get()));
  EXPECT_FALSE(scalar(1)->isEqual(scalar(2).get()));
  EXPECT_TRUE(scalar(0.0)->isEqual(scalar(-0.0).get()));
  // The two zeros compare equal but differ in their bits, so a hash taken from the raw bits would
  // break the rule that equal objects hash alike.
  EXPECT_EQ(scalar(0.0)->hash(), scalar(-0.0)->hash());
  EXPECT_EQ(numeric({{0.0, 1}})->hash(), numeric({{-0.0, 1}})->hash());
  EXPECT_FALSE(column->isEqual(ns::Number::withInt(1).get()));
}

TEST(MathMatrix, OrderAnswers) {
  EXPECT_EQ(scalar(1)->compareTo(scalar(2).get()), -1);
  EXPECT_EQ(scalar(2)->compareTo(scalar(1).get()), 1);
  EXPECT_EQ(scalar(2)->compareTo(scalar(2).get()), 0);
  auto two = numeric({{1, 2}});
  auto three = numeric({{1, 2, 3}});
  // Matrices of different sizes cannot be compared entry by entry, so neither is larger than the
  // other.
  EXPECT_FALSE(two->largerThan(three.get()));
  EXPECT_FALSE(three->largerThan(two.get()));
  EXPECT_TRUE(numeric({{2, 3}})->largerThan(two.get()));
  EXPECT_TRUE(two->smallerEqualThan(numeric({{1, 2}}).get()));
  EXPECT_TRUE(two->largerEqualThan(numeric({{1, 2}}).get()));
  // Mixed kinds fall back to the identity order, one way or the other.
  EXPECT_NE(two->smallerEqualThan(scalar(1).get()), scalar(1)->smallerEqualThan(two.get()));
}

TEST(MathMatrix, CompareToSortsMixedMatricesConsistently) {
  // Entry-wise comparisons leave many pairs incomparable; sorting must still
  // be sound and group equal matrices together.
  std::vector<Ref<MathMatrix>> ms;
  // The remainders repeat, so the 120 matrices of three shapes contain many equal ones.
  for (int i = 0; i < 40; ++i) {
    ms.push_back(numeric({{double(i % 3), double((7 * i) % 5)}}));
    ms.push_back(scalar(double(i % 4)));
    ms.push_back(numeric({{double(i % 2)}, {1}, {double(i % 3)}}));
  }
  auto less = [](const Ref<MathMatrix>& a, const Ref<MathMatrix>& b) {
    return a->compareTo(b.get()) < 0;
  };
  // std::sort requires a strict weak ordering; with an inconsistent comparison its behaviour is
  // undefined.
  std::sort(ms.begin(), ms.end(), less);
  for (std::size_t i = 0; i + 1 < ms.size(); ++i) EXPECT_FALSE(less(ms[i + 1], ms[i]));
  for (std::size_t i = 0; i < ms.size(); ++i) {
    for (std::size_t j = i + 1; j < ms.size(); ++j) {
      // For each equal pair, everything sorted between the two must be equal to them too, which
      // proves that equal matrices stand together.
      if (!ms[i]->isEqual(ms[j].get())) continue;
      for (std::size_t k = i; k <= j; ++k) EXPECT_TRUE(ms[k]->isEqual(ms[i].get()));
    }
  }
}

TEST(MathMatrix, EmancipationMakesIndependentResults) {
  auto shared = scalar(2);
  auto m = ns::make<MathMatrix>();
  m->initRowsColsAndValueWithCoefficients(1, 2, 0.0, true);
  m->putMatrixAt(shared.get(), 1, 1);
  // The entry is held by the test as well as by the matrix, so the matrix does not own it alone.
  EXPECT_FALSE(m->isEmancipated());
  Ref<MathMatrix> free = m->emancipate();
  // Nobody else holds the matrix itself, so it is kept and just its shared entry is replaced by a
  // duplicate.
  EXPECT_EQ(free.get(), m.get());
  EXPECT_NE(m->matrixAt(0), shared.get());
  EXPECT_EQ(m->doubleValueAt(1, 1), 2);
  // This reference is a second holder of the matrix and would make the next check fail.
  free = nullptr;
  EXPECT_TRUE(m->isEmancipated());

  Ref<MathMatrix> other = m;  // held twice: a copy is emancipated
  // Two references exceed the limit of 1, so the answer is a new matrix with equal values.
  Ref<MathMatrix> copy = m->emancipateWithMaxRetainCount(1);
  EXPECT_NE(copy.get(), m.get());
  EXPECT_EQ(values(*copy), values(*m));
}
