// Adding events and what evaluation keeps of them: the order and the
// duplicate rule of adding one by one, against the list's own insertion;
// the contiguous copies that evaluation reads, remade when events change;
// the boil-down weight, made only when asked for.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "WeightFixtures.h"

using ns::Ref;

namespace {

// (first coordinate, second coordinate, value) of each event in list order.
std::vector<std::vector<double>> contents(const OrderedList& list) {
  std::vector<std::vector<double>> out;
  for (std::uint64_t i = 0; i < list.count(); ++i) {
    const auto* e = static_cast<const MatrixEvent*>(list.objectAt(i));
    out.push_back({e->coordinate(0), e->coordinate(1), e->doubleValue()});
  }
  return out;
}

// Events with repeated coordinates and values; the last 30 repeat the first.
std::vector<Ref<MatrixEvent>> mixedEvents() {
  std::vector<Ref<MatrixEvent>> events;
  for (int k = 0; k < 90; ++k)
    events.push_back(point(3, {static_cast<double>((k * 7) % 5), static_cast<double>(k % 3)},
                           static_cast<double>((k * 11) % 4)));
  return events;
}

}  // namespace

TEST(WeightEvents, AddingKeepsTheOrderAndTheDuplicateRuleOfTheList) {
  for (bool sortFirst : {false, true}) {
    // The list's own insertion, one event at a time, is the oracle.
    auto oracle = ns::make<OrderedList>();
    if (sortFirst) oracle->sort();
    auto w = ns::make<Weight>();
    w->setSpaceTo(3);
    if (sortFirst) w->sort();
    std::size_t refused = 0;
    for (const auto& e : mixedEvents()) {
      const bool fresh = oracle->indexOfObject(e.get()) == ns::NotFound;
      if (fresh)
        oracle->addObject(e->clone().get());
      else
        ++refused;
      EXPECT_EQ(w->addEvent(e.get()) != nullptr, fresh);
      // Reading in between merges what waits; the order stays the same.
      if (w->count() % 7 == 0) {
        EXPECT_EQ(contents(w->events()), contents(*oracle));
      }
    }
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(w->count(), oracle->count());
    EXPECT_EQ(contents(w->events()), contents(*oracle)) << "sorted first: " << sortFirst;
    EXPECT_EQ(w->events().isSorted(), sortFirst);
  }
}

TEST(WeightEvents, StatisticsFollowEveryAddition) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(1);
  w->sort();
  double sum = 0;
  const double values[] = {3, -1, 4, 1, 5, 9, 2, 6};
  for (double v : values) {
    w->addWeightAtEHLDGC(v, v * 0.5, 0, 0, 0, 0, 0);
    sum += v;
    EXPECT_DOUBLE_EQ(w->meanWeight(), sum / static_cast<double>(w->count()));
  }
  EXPECT_EQ(w->minWeight(), -1);
  EXPECT_EQ(w->maxWeight(), 9);
  const double mean = w->meanWeight();
  EXPECT_EQ(w->calcMeanWeight(), mean);
}

TEST(WeightEvents, AChangeThroughEventAtReachesEvaluationAndCopies) {
  auto w = weightOf(1, {{0, 1}, {1, 2}, {2, 1}});
  Ref<Weight> copy = w->copyWeight();
  const auto at = point(1, {-0.25});
  EXPECT_EQ(w->minCoordinate(0), 0);
  w->eventAt(0)->setDoubleValueAtIndex(-0.5, 0);
  EXPECT_EQ(w->minCoordinate(0), -0.5);
  EXPECT_EQ(copy->minCoordinate(0), -0.5);
  // -0.25 now lies between the first two events.
  const double expected = cube(-0.5, w->normWeightAt(0), 1, w->normWeightAt(1), -0.25);
  EXPECT_EQ(w->splineAt(at.get()), expected);
  EXPECT_EQ(copy->splineAt(at.get()), expected);
}

TEST(WeightEvents, TheBoilDownWeightIsMadeOnlyWhenAskedFor) {
  auto w = weightOf(3, {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}});
  const auto p = point(1, {0.5});
  const double value = w->bDSplineToAt(0, p.get());
  EXPECT_FALSE(w->boilDownWeight());
  w->prepareBoilDownTo(0);
  ASSERT_TRUE(w->boilDownWeight());
  EXPECT_EQ(w->bDSplineToAt(0, p.get()), value);
  // Settings pass on to it; a change of events drops it.
  w->setRange(0.2);
  EXPECT_EQ(w->boilDownWeight()->range(), 0.2);
  w->addWeightAtEHLDGC(4, 2, 1, 0, 0, 0, 0);
  EXPECT_FALSE(w->boilDownWeight());
  w->prepareBoilDownTo(0);
  ASSERT_TRUE(w->boilDownWeight());
  w->eventAt(0);
  EXPECT_FALSE(w->boilDownWeight());

  // The watcher prepares its weights' boil-downs on request and reads them.
  auto watcher = ns::make<WeightWatcher>();
  watcher->addWeightObject(w.get());
  const double before = watcher->weightBDSumInAt(0, point(3, {0.5, 0}).get());
  watcher->prepareBoilDownIn(0);
  EXPECT_TRUE(w->boilDownWeight());
  EXPECT_EQ(watcher->weightBDSumInAt(0, point(3, {0.5, 0}).get()), before);
}

TEST(WeightEvents, ManyEventsAnswerAsTheScansAsWritten) {
  // The same events in the same order, once marked sorted (searched through
  // the columns and their levels) and once not (scanned as written).
  // One dimension with some repeated coordinates; columns of 2 or 3, and of 40.
  const struct {
    std::uint8_t space;
    double perColumn;
  } cases[] = {{1, 1.5}, {3, 2.5}, {3, 40}};
  for (const auto& c : cases) {
    const std::uint8_t space = c.space;
    auto sorted = ns::make<Weight>();
    auto scanned = ns::make<Weight>();
    sorted->setSpaceTo(space);
    scanned->setSpaceTo(space);
    std::vector<Ref<MatrixEvent>> events;
    for (int i = 0; i < 3000; ++i) {
      const double x = std::floor(i / c.perColumn) * 0.5;
      const double y = c.perColumn > 3 ? std::fmod(i * 0.37, 5.0) : i % 3;
      events.push_back(point(space, {x, y}, std::sin(i * 0.7)));
    }
    for (const auto& e : events) sorted->addEvent(e.get());
    sorted->sort();
    for (std::uint64_t i = 0; i < sorted->count(); ++i)
      scanned->addEvent(sorted->eventAt(static_cast<std::uint32_t>(i))->clone().get());
    ASSERT_TRUE(sorted->events().isSorted());
    ASSERT_FALSE(scanned->events().isSorted());
    for (auto* w : {sorted.get(), scanned.get()}) w->setTolerance(0.3);
    const double xmax = sorted->maxCoordinate(0);
    for (int k = 0; k < 2000; ++k) {
      const double x = std::fmod(k * 0.6180339887, 1.0) * (xmax + 1) - 0.5;
      const double y = std::fmod(k * 0.4142135623, 1.0) * 6 - 0.5;
      const auto p = space == 1 ? point(1, {x}) : point(3, {x, y});
      ASSERT_EQ(sorted->splineAt(p.get()), scanned->splineAt(p.get())) << x << "," << y;
      ASSERT_EQ(sorted->partialOfSplineAt(1, p.get()), scanned->partialOfSplineAt(1, p.get()));
    }
  }
}
