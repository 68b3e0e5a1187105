// Undefined coordinates, missing arguments and absurd sizes: each answers
// what missing data answers (1, 0 or NaN) or raises ns::Exception, and none
// reads outside memory (this program also runs under the sanitizers).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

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

TEST(UndefinedInput, HugeMatricesRaiseAndLeaveTheMatrixAsItWas) {
  auto plain = [](std::int32_t side) {
    return [side] {
      auto m = ns::make<MathMatrix>();
      m->initRowsColsAndValueWithCoefficients(side, side, 1.0, false);
      return m;
    };
  };
  auto explicitOf = [](std::int32_t rows, std::int32_t columns) {
    auto m = ns::make<MathMatrix>();
    m->initRowsColsAndValueWithCoefficients(rows, columns, 2.0, true);
    return m;
  };
  const struct {
    const char* what;
    std::function<ns::Ref<MathMatrix>()> make;
    std::function<void(MathMatrix&)> act;
  } cases[] = {
      {"the initialiser with entries",
       [] {
         return numeric({{1, 2}, {3, 4}});
       },
       [](MathMatrix& m) { m.initRowsColsAndValueWithCoefficients(INT_MAX, INT_MAX, 0.0, true); }},
      {"entries made", plain(1 << 20), [](MathMatrix& m) { m.convertToRealMatrix(); }},
      {"an identity matrix",
       [] {
         return numeric({{1, 2}, {3, 4}});
       },
       [](MathMatrix& m) { m.convertToIdentityMatrixOfWidth(INT_MAX); }},
      {"an elementary matrix", plain(1 << 20),
       [](MathMatrix& m) { m.convertToElementaryMatrixWithValueAt(5, 1, 1); }},
      {"a product with entries", [&] { return explicitOf(1 << 14, 1); },
       [&](MathMatrix& m) { m.productWith(explicitOf(1, 1 << 14)); }},
      {"an operand undressed for a product", plain(1 << 14),
       [&](MathMatrix& m) { m.productWith(explicitOf(1 << 14, 1)); }},
  };
  auto state = [](const MathMatrix& m) {
    return std::make_tuple(m.rows(), m.columns(), m.hasCoefficients(), m.entries().size(),
                           m.doubleValue());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ns::Ref<MathMatrix> m = c.make();
    const auto before = state(*m);
    try {
      c.act(*m);
      ADD_FAILURE() << "nothing raised";
    } catch (const ns::Exception& e) {
      EXPECT_EQ(e.name(), ns::InvalidArgumentException);
    }
    EXPECT_EQ(state(*m), before);
    EXPECT_TRUE(m->sumWith(m)->isCalculated());  // still usable
  }
  // The limit leaves ordinary matrices alone.
  EXPECT_EQ(numeric({{1, 2}, {3, 4}})->determinant(), -2);
}
