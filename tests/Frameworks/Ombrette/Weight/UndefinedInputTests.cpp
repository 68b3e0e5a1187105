// Undefined coordinates, missing arguments and absurd sizes: each answers
// what missing data answers (1, 0 or NaN) or raises ns::Exception, and none
// reads outside memory (this program also runs under the sanitizers).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "MatrixFixtures.h"
#include "WeightFixtures.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

ns::Ref<Weight> line() { return weightOf(1, {{0, 1}, {1, 2}, {2, 1}}); }

// A weight whose first event lies at -NaN, before every finite one.
ns::Ref<Weight> lineAfterNaN() {
  auto w = ns::make<Weight>();
  w->setSpaceTo(1);
  w->addEvent(point(1, {-NaN}, 3).get());
  w->addEvent(point(1, {0}, 1).get());
  w->addEvent(point(1, {1}, 2).get());
  w->sort();
  w->setTolerance(0.5);
  return w;
}

double watcherAt(const ns::Ref<MatrixEvent>& p) {
  auto watcher = ns::make<WeightWatcher>();
  auto w = line();
  watcher->addWeightObject(w.get());
  watcher->setDeformationAt(0.5, 0);
  return watcher->weightSumAt(p.get());
}

struct Case {
  const char* what;
  std::function<double()> run;
  double expected;  // NaN: the answer must be NaN
};

}  // namespace

TEST(UndefinedInput, AnswersInsteadOfCrashing) {
  const auto nan1 = point(1, {NaN});
  const Case cases[] = {
      {"1-D value at NaN", [&] { return line()->splineAt(nan1.get()); }, NaN},
      {"1-D slope at NaN", [&] { return line()->dCubeSplineAt(nan1.get()); }, NaN},
      {"1-D value at -NaN", [&] { return line()->splineAt(point(1, {-NaN}).get()); }, NaN},
      {"after a -NaN event", [&] { return lineAfterNaN()->splineAt(point(1, {-0.25}).get()); },
       NaN},
      {"slope after a -NaN event",
       [&] { return lineAfterNaN()->dCubeSplineAt(point(1, {-0.25}).get()); }, NaN},
      {"watcher at a NaN onset",
       [&] {
         return watcherAt(point(7, {NaN, 60, 64}));
       },
       NaN},
      {"deformed value of no event", [&] { return line()->splineAtDeformation(nullptr, 0.7); }, 1},
      {"deformed partial of no event",
       [&] { return line()->partialOfSplineDeformationAt(1, nullptr, 0.7); }, 0},
      {"boil-down of no event", [&] { return line()->bDSplineAtToDeformation(nullptr, 0, 0.7); },
       1},
      {"max coordinate far beyond the dimensions", [&] { return line()->maxCoordinate(1 << 30); },
       0},
      {"min coordinate far beyond the dimensions",
       [&] {
         return weightOf(1, {{-3, 1}})->minCoordinate(1000000);
       },
       0},
      {"max norm of no values", [&] { return maxNorm(0, nullptr); }, 0},
      {"determinant of a huge matrix without entries",
       [&] {
         auto m = ns::make<MathMatrix>();
         m->initRowsColsAndValueWithCoefficients(1 << 30, 1 << 30, 2.0, false);
         return m->determinant();
       },
       0},
  };
  for (const Case& c : cases) {
    const double v = c.run();
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(v)) << c.what << ": " << v;
    else
      EXPECT_EQ(v, c.expected) << c.what;
  }
}

TEST(UndefinedInput, HugeMatricesRaise) {
  const std::function<void()> cases[] = {
      [] {
        ns::make<MathMatrix>()->initRowsColsAndValueWithCoefficients(1 << 30, 1 << 30, 0.0, true);
      },
      [] {
        auto m = ns::make<MathMatrix>();
        m->initRowsColsAndValueWithCoefficients(1 << 20, 1 << 20, 1.0, false);
        m->convertToRealMatrix();
      },
  };
  for (const auto& c : cases) EXPECT_THROW(c(), ns::Exception);
  // The limit leaves ordinary matrices alone.
  EXPECT_EQ(numeric({{1, 2}, {3, 4}})->determinant(), -2);
}
