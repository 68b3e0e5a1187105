/*
 * Checks what a Weight evaluates to between, on and beyond its events, against values worked out
 * with cube and Dcube or against a second evaluation path. Small weights come from weightOf, which
 * also sorts them and sets the tolerance. The agreement tests instead fill two weights with the
 * same events and sort just one of them, so that searching and scanning can be compared result by
 * result. The remaining tests cover deformation, settings swapped in for one call, and the
 * projection onto fewer dimensions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "WeightFixtures.h"

using ns::Ref;

namespace {
// The probe's own value stays 0, since evaluation is asked about its coordinates. Space 1 takes
// one coordinate and space 3 takes two.
double at(Weight& w, double x) { return w.splineAt(point(1, {x}).get()); }
double at(Weight& w, double x, double y) { return w.splineAt(point(3, {x, y}).get()); }
}  // namespace

TEST(WeightEvaluation, OneDimension) {
  auto w = weightOf(1, {{0, 1}, {1, 2}});  // normalised 0.8 and 1.2, tolerance 0.5
  // Halfway between equally flat ends the cubic gives the mean, (0.8 + 1.2) / 2 = 1.0.
  EXPECT_DOUBLE_EQ(at(*w, 0.5), 1.0);
  // Halfway through the left margin, which runs from 1 at -0.5 to 0.8 at 0, the value is 0.9.
  EXPECT_DOUBLE_EQ(at(*w, -0.25), 0.9);
  EXPECT_EQ(at(*w, -0.5), 1);
  EXPECT_EQ(at(*w, -3), 1);
  EXPECT_EQ(at(*w, 1.5), 1);
  EXPECT_EQ(at(*w, 0), w->normWeightAt(0));
  EXPECT_EQ(at(*w, 1), w->normWeightAt(1));
  // 2 lies beyond 1 + 0.5, where the spline is constantly 1 and its slope therefore 0.
  EXPECT_EQ(w->dCubeSplineAt(point(1, {2}).get()), 0);
  EXPECT_DOUBLE_EQ(w->dCubeSplineAt(point(1, {0.5}).get()), Dcube(0, 0.8, 1, 1.2, 0.5));
  // With one dimension there is a single slope, so direction 3 still yields it.
  EXPECT_EQ(w->partialOfSplineAt(3, point(1, {0.5}).get()),
            w->dCubeSplineAt(point(1, {0.5}).get()));
}

TEST(WeightEvaluation, AnEmptyWeightOrAnotherDimensionIsOne) {
  auto empty = ns::make<Weight>();
  empty->setSpaceTo(1);
  EXPECT_EQ(at(*empty, 0), 1);
  empty->setSpaceTo(3);
  EXPECT_EQ(at(*empty, 0, 0), 1);
  EXPECT_EQ(empty->partialOfSplineAt(1, point(3, {0, 0}).get()), 0);
  auto three = weightOf(7, {{0, 0, 0, 2}});
  // The event sits exactly at the probed place, yet three dimensions give the neutral 1.
  EXPECT_EQ(three->splineAt(point(7, {0, 0, 0}).get()), 1);
}

TEST(WeightEvaluation, TwoDimensions) {
  // Columns at x = 0 (y = 0 and 2) and x = 1 (y = 1).
  auto w = weightOf(3, {{0, 0, 1}, {0, 2, 3}, {1, 1, 2}}, 0.5);
  // The raw values 1, 3 and 2 normalise to 0.8, 1.2 and 1.0, in the order of the sorted events.
  const double v0 = w->normWeightAt(0), v1 = w->normWeightAt(1), v2 = w->normWeightAt(2);
  EXPECT_DOUBLE_EQ(at(*w, 0.5, 2), cube(0, v1, 1, v2, 0.5));
  // On the column x = 0 the value is interpolated along y alone, here halfway between y = 0 and y
  // = 2.
  EXPECT_DOUBLE_EQ(at(*w, 0, 1), cube(0, v0, 2, v1, 1));
  EXPECT_EQ(at(*w, 0, 2.5), 1);   // exactly ymax + tol
  EXPECT_EQ(at(*w, -0.5, 1), 1);  // exactly xmin - tol
  // Within the margin the value returns towards 1.
  const double inside = at(*w, 1, 1);
  const double margin = at(*w, 1.25, 1);
  EXPECT_EQ(inside, v2);
  // The deviation from 1 is scaled by a factor that falls from 1 at x = 1 to 0 at x = 1.5, and is
  // 0.5 at 1.25.
  EXPECT_DOUBLE_EQ(margin, 1 + (v2 - 1) * cube(1, 1, 1.5, 0, 1.25));
  EXPECT_EQ(w->partialOfSplineAt(3, point(3, {0.5, 1}).get()), 0);
  EXPECT_DOUBLE_EQ(w->partialTwoDSplineAt(1, point(3, {0.5, 2}).get()), Dcube(0, v1, 1, v2, 0.5));
}

TEST(WeightEvaluation, SortedAndUnsortedScansAgree) {
  // The same events, once marked sorted and once in the same order unsorted.
  auto sorted = ns::make<Weight>();
  auto unsorted = ns::make<Weight>();
  for (auto* w : {sorted.get(), unsorted.get()}) w->setSpaceTo(3);
  // The loops run in ascending x, then y, so the list left unsorted already has the order that
  // sorting gives the other. Columns hold one to four events.
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 1 + x % 4; ++y)
      for (auto* w : {sorted.get(), unsorted.get()})
        w->addEvent(point(3, {x * 0.5, y * 2.0 + x % 3}, std::sin(x * 7 + y)).get());
  sorted->sort();
  // Without these two checks both weights might take the same path and the comparison would prove
  // nothing.
  ASSERT_TRUE(sorted->events().isSorted());
  ASSERT_FALSE(unsorted->events().isSorted());
  for (auto* w : {sorted.get(), unsorted.get()}) w->setTolerance(0.3);
  // The grid starts below the first event and runs past the last x of 5.5 and the highest y of 8
  // by more than the tolerance, so margins and outside points are probed too.
  for (double x = -0.5; x < 6.5; x += 0.37) {
    for (double y = -0.5; y < 10; y += 0.41) {
      const auto p = point(3, {x, y});
      EXPECT_EQ(sorted->twoDSplineAt(p.get()), unsorted->twoDSplineAt(p.get())) << x << "," << y;
      EXPECT_EQ(sorted->partialTwoDSplineAt(2, p.get()), unsorted->partialTwoDSplineAt(2, p.get()));
    }
  }
  // Two events share the coordinate 0.5 with different values, and the list still counts as
  // sorted.
  auto line = weightOf(1, {{0, 1}, {0.5, 3}, {0.5, 4}, {2, 2}});
  EXPECT_TRUE(line->events().isSorted());
}

TEST(WeightEvaluation, LargeSortedWeightsAgreeWithTheScans) {
  // Enough columns, and columns long enough, for the guessed searches; the
  // coordinates spread evenly, unevenly and in clusters.
  const std::vector<double (*)(int)> spreads = {
      [](int i) { return i * 0.25; },
      [](int i) { return i * 1e-3 * i; },
      [](int i) { return (i / 100) * 50.0 + (i % 100) * 1e-4; },
  };
  // The shapes used are 6000 columns of one event, 5000 columns of 2 and 20 columns of 250.
  struct Shape {
    std::uint8_t space;
    int perColumn;
    int events;
  };
  for (const auto spread : spreads) {
    for (const Shape shape : {Shape{1, 1, 6000}, Shape{3, 2, 10000}, Shape{3, 250, 5000}}) {
      auto sorted = ns::make<Weight>();
      auto unsorted = ns::make<Weight>();
      for (auto* w : {sorted.get(), unsorted.get()}) w->setSpaceTo(shape.space);
      const int m = shape.perColumn;
      // Event i goes to column i / m at row i % m. With m = 250, event 503 is row 3 of column 2.
      // As every spread rises with i, events arrive in ascending order and both lists agree.
      for (int i = 0; i < shape.events; ++i) {
        const auto e = shape.space == 1
                           ? point(1, {spread(i)}, std::sin(i * 0.7))
                           : point(3, {spread(i / m), 40 + spread(i % m)}, std::cos(i * 0.3));
        for (auto* w : {sorted.get(), unsorted.get()}) w->addEvent(e.get());
      }
      sorted->sort();
      ASSERT_TRUE(sorted->events().isSorted());
      ASSERT_FALSE(unsorted->events().isSorted());
      const double right = spread(shape.events / m - 1);
      const double top = spread(m - 1);
      for (int k = 0; k < 3000; ++k) {
        // The fractional part lies in [0, 1), so x covers from 1 before the first column to 1 past
        // the last. y does the same around the rows, which start at 40.
        const double x = std::fmod(k * 0.6180339887, 1.0) * (right + 2) - 1;
        const double y = 39 + std::fmod(k * 0.4142135623, 1.0) * (top + 2);
        const auto p = shape.space == 1 ? point(1, {x}) : point(3, {x, y});
        // Equality is exact because both paths must pick the same neighbours and do the same
        // arithmetic.
        ASSERT_EQ(sorted->splineAt(p.get()), unsorted->splineAt(p.get())) << x << "," << y;
      }
    }
  }
}

TEST(WeightEvaluation, EvaluationLeavesTheWeightAsItWas) {
  auto w = weightOf(1, {{0, 1}, {1, 2}});
  ASSERT_TRUE(w->events().isSorted());
  at(*w, 0.5);
  EXPECT_TRUE(w->events().isSorted());
}

TEST(WeightEvaluation, Deformation) {
  auto w = weightOf(1, {{0, 1}, {1, 2}, {2, 1}});
  const auto mid = point(1, {0.5});
  EXPECT_EQ(w->splineAtDeformation(mid.get(), 0), w->splineAt(mid.get()));
  // 5 is past the last event and its margin, and the neutral 1 is not deformed.
  EXPECT_EQ(w->splineAtDeformation(point(1, {5}).get(), 0.7), 1);
  const double plain = w->splineAt(mid.get());
  const double bent = w->splineAtDeformation(mid.get(), 0.7);
  // The plain value here is 1.0, halfway between the norms, so there is room for the deformation
  // to pull it down.
  EXPECT_LT(bent, plain);
  // Both norms stay fixed.
  EXPECT_DOUBLE_EQ(w->splineAtDeformation(point(1, {0}).get(), 0.7), w->lowNorm());
  EXPECT_DOUBLE_EQ(w->splineAtDeformation(point(1, {1}).get(), 0.7), w->highNorm());
}

TEST(WeightEvaluation, TemporarySettingsAreRestoredExactly) {
  struct Case {
    double ownLow, ownHigh, lo, hi;
    bool inverted;
  };
  const Case cases[] = {
      {0.1, 0.5, 0.8, 1.2, false},
      {0.8, 1.2, 0.1, 0.3, true},
      {0.8, 1.2, 2.0, 3.0, false},
      {0.3, 0.9, 0.9, 0.3, true},
  };
  for (const auto& c : cases) {
    auto w = weightOf(1, {{0, 1}, {1, 2}});
    w->setLowNorm(c.ownLow);
    w->setHighNorm(c.ownHigh);
    w->setInversion(c.inverted);
    // Read back after the setters, since these may clamp what they are given.
    const double start = w->startNorm(), range = w->range(), tol = w->tolerance();
    w->prepareBoilDownTo(0);  // a boil-down weight follows the settings
    // The result is ignored. What matters is that every setting passed differs from the weight's
    // own or is clamped on the way in, and must be undone afterwards.
    w->splineAtLowNormHighNormToleranceInversionDeformation(point(1, {0.5}).get(), c.lo, c.hi, 0.25,
                                                            !c.inverted, 0.3);
    EXPECT_EQ(w->startNorm(), start);
    EXPECT_EQ(w->range(), range);
    EXPECT_EQ(w->tolerance(), tol);
    ASSERT_TRUE(w->boilDownWeight());
    EXPECT_EQ(w->boilDownWeight()->range(), range);
  }
  // Own norms 0.1 and 0.5 with lo 0.8 and hi 1.2 evaluate with 0.5 - 1e-5 and 1.2.
  auto w = weightOf(1, {{0, 1}, {1, 2}});
  w->setLowNorm(0.1);
  w->setHighNorm(0.5);
  // The low norm is applied first, while the high norm is still 0.5, so 0.8 is clamped to just
  // below 0.5. Only then does the high norm rise to 1.2.
  const double v = w->splineAtLowNormHighNormToleranceInversionDeformation(
      point(1, {1}).get(), 0.8, 1.2, w->tolerance(), false, 0);
  EXPECT_DOUBLE_EQ(v, 1.2);
  const double v0 = w->splineAtLowNormHighNormToleranceInversionDeformation(
      point(1, {0}).get(), 0.8, 1.2, w->tolerance(), false, 0);
  EXPECT_DOUBLE_EQ(v0, 0.5 - 1e-5);
}

TEST(WeightEvaluation, BoilDown) {
  auto w = weightOf(3, {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}});
  w->setNameString("H");
  Ref<Weight> bd = w->bDWeightTo(0);
  ASSERT_TRUE(bd);
  EXPECT_EQ(bd->space(), 1);
  ASSERT_EQ(bd->count(), 2u);
  EXPECT_EQ(bd->eventAt(0)->makePointer(), (std::vector<double>{0}));
  // Events that fall on the same remaining coordinate are summed: 1 + 2 = 3 at 0, beside the
  // single 3 at 1.
  EXPECT_EQ(bd->weightAt(0), 3);
  EXPECT_EQ(bd->weightAt(1), 3);
  EXPECT_STREQ(bd->nameString(), "H");
  // Space 3 holds coordinates 0 and 1, so there is nothing to project onto for 2. The spline for
  // that case is the neutral 1.
  EXPECT_FALSE(w->bDWeightTo(2));
  // The weight's events are untouched by the projection.
  EXPECT_EQ(w->weightAt(0), 1);
  EXPECT_EQ(w->bDSplineToAt(0, point(1, {0}).get()), bd->normWeightAt(0));
  EXPECT_EQ(w->bDSplineToAt(2, point(4, {0}).get()), 1);
  EXPECT_EQ(w->bDSplineAtToDeformation(point(1, {0.5}).get(), 0, 0),
            w->bDSplineToAt(0, point(1, {0.5}).get()));
}
