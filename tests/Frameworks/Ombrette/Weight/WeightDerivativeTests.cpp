// Every partial derivative against a central finite difference of the value
// it differentiates: inside the events, in the margins and their corners,
// deformed, under temporary settings, and the watcher's gradient.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "WeightFixtures.h"

namespace {

using Field = std::function<double(const MatrixEvent*)>;

// The central difference of f along position k of the point at (space, at).
double difference(const Field& f, std::uint8_t space, std::vector<double> at, std::size_t k) {
  const double h = 1e-6;
  std::vector<double> plus = at;
  std::vector<double> minus = at;
  plus[k] += h;
  minus[k] -= h;
  return (f(point(space, plus).get()) - f(point(space, minus).get())) / (2 * h);
}

struct Settings {
  bool temporary;
  double lo, hi, tol;
  bool inverted;
};
constexpr Settings Own{false, 0, 0, 0, false};
constexpr Settings Other{true, 0.5, 1.5, 0.3, true};

struct Case {
  std::uint8_t space;
  std::vector<double> at;
  double deformation;
  Settings settings;
};

// Columns at x = 0 (y = 0 and 2) and x = 1 (y = 1); or events at 0, 1, 2.
ns::Ref<Weight> weightFor(std::uint8_t space) {
  return space == 1 ? weightOf(1, {{0, 1}, {1, 2}, {2, 1}}, 0.5)
                    : weightOf(3, {{0, 0, 1}, {0, 2, 3}, {1, 1, 2}}, 0.5);
}

}  // namespace

TEST(WeightDerivatives, AgreeWithFiniteDifferences) {
  const Case cases[] = {
      {1, {0.3}, 0, Own},           {1, {0.3}, 0.7, Own},      {1, {1.4}, -0.6, Own},
      {1, {-0.2}, 0, Own},          {1, {2.3}, 0.7, Own},      {1, {0.7}, 0.4, Other},
      {1, {2.2}, 0, Other},         {3, {0.5, 1.3}, 0, Own},   {3, {0.5, 1.3}, 0.7, Own},
      {3, {0.3, 0.4}, -0.5, Other}, {3, {1.25, 1.3}, 0, Own},  {3, {-0.2, 0.7}, 0, Own},
      {3, {0.5, 2.3}, 0, Own},      {3, {0.5, -0.2}, 0, Own},  {3, {1.2, 2.2}, 0, Own},
      {3, {-0.3, -0.1}, 0, Own},    {3, {1.2, 0.5}, 0, Other}, {3, {0.6, 2.1}, 0.3, Other},
  };
  for (const Case& c : cases) {
    auto w = weightFor(c.space);
    const Settings& s = c.settings;
    const Field value = [&](const MatrixEvent* p) {
      return s.temporary ? w->splineAtLowNormHighNormToleranceInversionDeformation(
                               p, s.lo, s.hi, s.tol, s.inverted, c.deformation)
                         : w->splineAtDeformation(p, c.deformation);
    };
    for (std::uint32_t k = 1; k <= c.at.size(); ++k) {
      const auto p = point(c.space, c.at);
      const double partial = s.temporary
                                 ? w->partialOfSplineAtLowNormHighNormToleranceInversionDeformation(
                                       k, p.get(), s.lo, s.hi, s.tol, s.inverted, c.deformation)
                                 : w->partialOfSplineDeformationAt(k, p.get(), c.deformation);
      EXPECT_NEAR(partial, difference(value, c.space, c.at, k - 1), 1e-6)
          << "space " << int(c.space) << " at " << c.at.front() << " d " << c.deformation << " k "
          << k;
      if (c.deformation == 0 && !s.temporary) {
        EXPECT_EQ(partial, w->partialOfSplineAt(k, p.get()));
      }
    }
  }
}

TEST(WeightDerivatives, TheWatchersGradientIsTheGradientOfItsValue) {
  auto onset = weightFor(1);
  auto harmonic = weightFor(3);
  for (bool product : {false, true}) {
    auto watcher = ns::make<WeightWatcher>();
    watcher->addWeightObject(onset.get());
    watcher->addWeightObject(harmonic.get());
    watcher->setBaryWeightAt(0.5, 0);
    watcher->setDeformationAt(0.6, 1);
    watcher->setProduct(product);
    const Field value = [&](const MatrixEvent* p) { return watcher->weightSumAt(p); };
    // Over E, H and L: L counts in no weight, so its partial is 0.
    for (const std::vector<double>& at :
         {std::vector<double>{0.4, 1.3, 64}, std::vector<double>{1.2, 0.6, 70}}) {
      auto g = watcher->gradientAt(point(7, at).get());
      ASSERT_EQ(g->rows(), 3u);
      for (std::uint32_t r = 0; r < 3; ++r)
        EXPECT_NEAR(g->doubleValueAt(r), difference(value, 7, at, r), 1e-6)
            << (product ? "product" : "sum") << " at " << at[0] << " row " << r;
      EXPECT_NE(g->doubleValueAt(std::uint32_t{0}), 0);
      EXPECT_EQ(g->doubleValueAt(std::uint32_t{2}), 0);
    }
  }
}
