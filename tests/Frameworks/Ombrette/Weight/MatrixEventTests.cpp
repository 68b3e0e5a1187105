/*
 * Tests MatrixEvent, a MathMatrix with one column whose rows are coordinates in a space. The space
 * is a set of bits, one per dimension: 3 means dimensions 0 and 1, and 11 means 0, 1 and 3. The
 * coordinates are packed in rising order of dimension, so a row number and a dimension may differ.
 * Besides them an event has a value of its own and an optional list of satellites, and the tests
 * check which operations take these into account.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "MatrixFixtures.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Unarchiver.h"

using ns::Ref;

namespace {
// The coordinates must be as many as the bits set in the space, since the event reads them through
// a bare pointer.
Ref<MatrixEvent> event(std::uint8_t space, std::vector<double> coords, double value = 0) {
  auto e = MatrixEvent::newFromPointerWithSpace(coords.data(), space);
  e->setDoubleValue(value);
  return e;
}
}  // namespace

TEST(MatrixEvent, NewEventAndItsSpace) {
  auto e = ns::make<MatrixEvent>();
  EXPECT_EQ(e->space(), 1);
  EXPECT_EQ(e->rows(), 1u);
  EXPECT_EQ(e->doubleValue(), 0);
  EXPECT_EQ(e->satellites(), nullptr);
  // Dimension 1 is not in space 1, and reading a missing dimension answers 0.
  EXPECT_EQ(e->doubleValueAtIndex(1), 0);

  e->setDoubleValueAtIndex(5, 0);
  // Dimension 0 keeps its 5, and the added dimensions 1 and 3 start at 0.
  e->setSpaceTo(11);
  EXPECT_EQ(e->makePointer(), (std::vector<double>{5, 0, 0}));
  // The third row belongs to dimension 3, because dimension 2 is missing from space 11.
  EXPECT_EQ(e->dimensionOfIndex(3), 3);
  // The empty space is refused and the old one stays.
  e->setSpaceTo(0);
  EXPECT_EQ(e->space(), 11);
  e->setDoubleValueAtIndex(7, 2);  // not in the space: nothing
  EXPECT_EQ(e->makePointer(), (std::vector<double>{5, 0, 0}));

  // Passing through the empty space keeps the last row for the new dimension.
  auto onset = event(1, {5});
  onset->setSpaceTo(2);
  EXPECT_EQ(onset->space(), 2);
  EXPECT_EQ(onset->makePointer(), (std::vector<double>{5}));
  EXPECT_EQ(onset->doubleValueAtIndex(1), 5);

  auto x = ns::make<MatrixEvent>();
  // The number fills both coordinates; the event's own value stays 0.
  x->initWithSpaceAndValue(3, 2);
  EXPECT_EQ(x->makePointer(), (std::vector<double>{2, 2}));
  EXPECT_EQ(x->doubleValue(), 0);
  // The number of rows follows from the space, so insertion is refused, while removal answers true
  // but leaves both rows.
  EXPECT_FALSE(x->insertRowAt(numeric({{1}}), 1));
  EXPECT_TRUE(x->removeRowAt(1));
  EXPECT_EQ(x->rows(), 2u);
  // Asked for fewer rows, an event keeps those of its space and returns.
  x->setRows(1);
  EXPECT_EQ(x->makePointer(), (std::vector<double>{2, 2}));
}

TEST(MatrixEvent, ProjectionInjectionAlteration) {
  auto e = event(3, {2, 60});
  // Projection needs a target space contained in the event's own; dimension 2 of space 4 is not
  // there.
  EXPECT_EQ(e->projectTo(1)->makePointer(), (std::vector<double>{2}));
  EXPECT_FALSE(e->projectTo(4));
  // Injection is the reverse: the target must contain the event's space. Space 5 lacks dimension 1
  // and is refused.
  EXPECT_EQ(e->injectInto(7)->makePointer(), (std::vector<double>{2, 60, 0}));
  EXPECT_FALSE(e->injectInto(5));
  // Going from space 3 to 6 keeps the shared dimension 1 with its 60, drops dimension 0 and adds
  // dimension 2 as 0.
  EXPECT_EQ(e->parajectTo(6)->makePointer(), (std::vector<double>{60, 0}));
  EXPECT_EQ(e->makePointer(), (std::vector<double>{2, 60}));

  auto note = event(9, {1.5, 0.5});
  // Space 9 holds dimensions 0 and 3, and the second is added to the first: 1.5 + 0.5 = 2.
  EXPECT_EQ(note->alterate()->makePointer(), (std::vector<double>{2.0, 0.5}));
  EXPECT_EQ(note->alterateAt(0, 3)->makePointer(), (std::vector<double>{2.0, 0.5}));
  // Dimension 1 is not in space 9, so there is nothing to add and no result.
  EXPECT_FALSE(note->alterateAt(0, 1));
}

TEST(MatrixEvent, ShiftScaleTransform) {
  auto e = event(3, {1, 2}, 0.5);
  // The shift lies in space 1 and the event in space 3, so nothing moves.
  e->shiftBy(event(1, {10}).get());
  EXPECT_EQ(e->makePointer(), (std::vector<double>{1, 2}));
  e->shiftBy(event(3, {10, 20}, 1).get());
  EXPECT_EQ(e->makePointer(), (std::vector<double>{11, 22}));
  // Shifting adds the values too, 0.5 + 1, and the scaling below doubles the sum to 3.
  EXPECT_EQ(e->doubleValue(), 1.5);
  EXPECT_EQ(e->space(), 3);
  e->scaleBy(2);
  EXPECT_EQ(e->makePointer(), (std::vector<double>{22, 44}));
  EXPECT_EQ(e->doubleValue(), 3);
  // The matrix stands on the left of the column, and this one swaps the two coordinates.
  e->transformBy(numeric({{0, 1}, {1, 0}}).get());
  EXPECT_EQ(e->makePointer(), (std::vector<double>{44, 22}));
  e->transformBy(numeric({{1, 2, 3}}).get());  // cannot be multiplied: nothing
  EXPECT_EQ(e->makePointer(), (std::vector<double>{44, 22}));
  // Repeated shifts leave plain coordinates behind.
  for (int i = 0; i < 3; ++i) e->shiftBy(event(3, {1, 1}).get());
  EXPECT_TRUE(e->isEmancipated());
}

TEST(MatrixEvent, SetToMatrixTakesColumns) {
  auto e = event(11, {1, 2, 3}, 4);
  e->setToMatrix(numeric({{7}, {8}}).get());
  // A column of two rows takes the space of the first two dimensions, whatever space the event had
  // before.
  EXPECT_EQ(e->space(), 3);
  EXPECT_EQ(e->makePointer(), (std::vector<double>{7, 8}));
  e->setToMatrix(numeric({{1, 2}}).get());  // not a column: nothing
  EXPECT_EQ(e->makePointer(), (std::vector<double>{7, 8}));

  // The factor is applied from the left, giving 2 * 7 = 14 and 3 * 8 = 24, and the result is an
  // event again.
  auto x = e->XproductWith(numeric({{2, 0}, {0, 3}}));
  ASSERT_TRUE(x);
  EXPECT_TRUE(x->isMemberOfClass(MatrixEvent::staticClass()));
  EXPECT_EQ(static_cast<MatrixEvent&>(*x).makePointer(), (std::vector<double>{14, 24}));
  EXPECT_FALSE(e->Xinverse());
  EXPECT_TRUE(e->XpowerOfExponent(1)->isEqual(e.get()));
  // A column of two rows cannot be multiplied by itself, so powers above the first have no result
  // here.
  EXPECT_FALSE(e->XpowerOfExponent(2));
}

TEST(MatrixEvent, SatellitesAreCopiedAndCloned) {
  auto e = event(3, {1, 60});
  auto sat = event(3, {1, 64});
  auto list = ns::Array::mutableArray();
  list->addObject(sat.get());
  e->setSatellites(list.get());
  auto copy = ns::as<MatrixEvent>(e->copy());
  auto clone = ns::as<MatrixEvent>(e->clone());
  // A copy has a list of its own that holds the same satellites; a clone duplicates the satellites
  // as well.
  EXPECT_NE(copy->satellites(), e->satellites());
  EXPECT_EQ(copy->satellites()->objectAtIndex(0), sat.get());
  EXPECT_NE(clone->satellites()->objectAtIndex(0), sat.get());
  EXPECT_TRUE(clone->isEqual(e.get()));
  EXPECT_EQ(clone->hash(), e->hash());
  // Emptying the clone's list leaves the original's alone, so the two stop being equal.
  clone->satellites()->removeAllObjects();
  EXPECT_FALSE(clone->isEqual(e.get()));
}

TEST(MatrixEvent, EqualityTakesSpaceValueAndSatellites) {
  EXPECT_TRUE(event(3, {1, 2}, 5)->isEqual(event(3, {1, 2}, 5).get()));
  EXPECT_FALSE(event(3, {1, 2}, 5)->isEqual(event(3, {1, 2}, 6).get()));
  // The same numbers stand for different dimensions in spaces 3 and 5.
  EXPECT_FALSE(event(3, {1, 2})->isEqual(event(5, {1, 2}).get()));
  EXPECT_FALSE(event(3, {1, 2})->isEqual(numeric({{1}, {2}}).get()));
  EXPECT_NE(event(3, {1, 2})->hash(), event(5, {1, 2})->hash());
}

TEST(MatrixEvent, OrderBySpaceThenCoordinates) {
  auto a = event(3, {1, 60});
  auto b = event(3, {1, 62});
  EXPECT_TRUE(a->smallerThan(b.get()));
  EXPECT_TRUE(b->largerThan(a.get()));
  EXPECT_EQ(a->compareTo(b.get()), -1);
  // The space decides first: an onset of 100 in space 1 still comes before an onset of 1 in space
  // 3.
  EXPECT_TRUE(event(1, {100})->smallerThan(a.get()));
  EXPECT_TRUE(a->largerEqualThan(event(3, {1, 60}, 9).get()));

  // Equal coordinates with different values are equivalent in the sort order.
  auto c = event(3, {1, 60}, 9);
  EXPECT_FALSE(a->largerThan(c.get()));
  EXPECT_FALSE(c->largerThan(a.get()));
  EXPECT_EQ(a->compareTo(c.get()), 0);
  EXPECT_EQ(c->compareTo(a.get()), 0);
  // equalTo looks at the value too, so it can be false where compareTo answers 0.
  EXPECT_FALSE(a->equalTo(c.get()));

  // A pair that cannot be compared counts the receiver's coordinate greater.
  auto n = event(3, {1, std::nan("")});
  EXPECT_TRUE(n->largerThan(a.get()));
  EXPECT_TRUE(a->largerThan(n.get()));
  EXPECT_FALSE(a->smallerThan(n.get()));
}

TEST(MatrixEvent, SortingManyEqualCoordinatesIsSound) {
  std::vector<Ref<MathMatrix>> es;
  // Every seventh element is a plain matrix. The events have four onsets and a different value
  // each, so many tie in the order without being equal.
  for (int i = 0; i < 200; ++i)
    es.push_back(i % 7 == 0 ? numeric({{double(i % 3)}})
                            : Ref<MathMatrix>(event(3, {double(i % 4), 1}, i)));
  auto less = [](const Ref<MathMatrix>& x, const Ref<MathMatrix>& y) {
    return x->compareTo(y.get()) < 0;
  };
  std::sort(es.begin(), es.end(), less);
  EXPECT_TRUE(std::is_sorted(es.begin(), es.end(), less));
  // Plain matrices first, then events by onset.
  EXPECT_FALSE(ns::as<MatrixEvent>(es.front().get()));
  EXPECT_EQ(static_cast<MatrixEvent&>(*es.back()).coordinate(0), 3);
}

TEST(MatrixEvent, ArchiveRoundTrip) {
  // The temporary vector lives until the end of this statement, so its pointer is valid during the
  // call.
  auto e = MatrixEvent::newFromPointerWithSpace(std::vector<double>{1.5, 60}.data(), 3);
  e->setDoubleValue(0.25);
  auto sats = ns::Array::mutableArray();
  sats->addObject(
      MatrixEvent::newFromPointerWithSpace(std::vector<double>{1.5, 64}.data(), 3).get());
  e->setSatellites(sats.get());
  auto data = ns::Archiver::archivedDataWithRootObject(e.get());
  auto r = ns::as<MatrixEvent>(ns::Unarchiver::unarchiveObjectWithData(*data));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->space(), 3);
  EXPECT_EQ(r->makePointer(), (std::vector<double>{1.5, 60}));
  EXPECT_EQ(r->doubleValue(), 0.25);
  ASSERT_TRUE(r->satellites());
  EXPECT_EQ(r->satellites()->count(), 1u);
  EXPECT_TRUE(r->isEqual(e.get()));

  auto m = numeric({{1, 2}, {3, 4}});
  m->transpose();
  auto rm = ns::as<MathMatrix>(
      ns::Unarchiver::unarchiveObjectWithData(*ns::Archiver::archivedDataWithRootObject(m.get())));
  ASSERT_TRUE(rm);
  // The transposition must survive the archive; without it the entries would be read back in their
  // stored order.
  EXPECT_TRUE(rm->isTransposed());
  EXPECT_EQ(values(*rm), values(*m));
}

TEST(MatrixEvent, CoordinatesKeptAsValuesAnswerAsEntryObjects) {
  // Twins: one keeps its coordinates as values, the other has its entry
  // objects made first; every step must leave them alike.
  auto kept = event(3, {1.5, -0.0}, 2);
  auto made = event(3, {1.5, -0.0}, 2);
  // Asking for the entries is what makes the entry objects; the result is not needed.
  made->entries();
  const auto alike = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(kept->makePointer(), made->makePointer());
    EXPECT_EQ(kept->rows(), made->rows());
    EXPECT_EQ(kept->hash(), made->hash());
    EXPECT_TRUE(kept->isEqual(made.get()));
    EXPECT_EQ(kept->compareTo(made.get()), 0);
    EXPECT_EQ(kept->clone()->hash(), made->clone()->hash());
    EXPECT_EQ(ns::Archiver::archivedDataWithRootObject(kept->clone().get())->bytes(),
              ns::Archiver::archivedDataWithRootObject(made->clone().get())->bytes());
  };
  alike("made");
  // The spaces grow, shrink and share no dimension in turn, with the refused 0 and the full 63
  // among them.
  for (std::uint8_t space : {11, 2, 0, 63, 1, 36}) {
    kept = ns::as<MatrixEvent>(kept->clone());
    made = ns::as<MatrixEvent>(made->clone());
    // The clone gets its entry objects made anew, so that the twins differ in storage before each
    // change of space.
    made->entries();
    kept->setSpaceTo(space);
    made->setSpaceTo(space);
    // Dimensions 0 to 5 are all written, and those outside the current space must be ignored by
    // both twins.
    for (std::int32_t i = 0; i < 6; ++i) {
      kept->setDoubleValueAtIndex(i * 0.5 + space, i);
      made->setDoubleValueAtIndex(i * 0.5 + space, i);
    }
    alike("space");
  }
  // Once asked for, the entry objects hold the coordinates; a clone taken
  // before keeps its own.
  auto e = event(3, {1, 2});
  auto before = ns::as<MatrixEvent>(e->clone());
  // Row 2 is dimension 1 in space 3. The write goes to the entry object, and the event's own reads
  // must follow it.
  e->matrixAt(2, 1)->setDoubleValue(9);
  EXPECT_EQ(e->coordinate(1), 9);
  EXPECT_EQ(e->doubleValueAtIndex(1), 9);
  EXPECT_EQ(before->coordinate(1), 2);
  EXPECT_FALSE(e->isEqual(before.get()));
  EXPECT_GT(e->compareTo(before.get()), 0);
}
