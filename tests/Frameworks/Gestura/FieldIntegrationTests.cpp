// The Fehlberg step and the RKF45 driver on plain coordinates: the exit
// codes, the budget's count and the mends for values that are not finite
// and steps that no longer move the time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Frameworks/Gestura/FieldIntegration.h"

namespace fi = field_integration;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A field of one coordinate that records where it was evaluated.
struct Recorder {
  std::function<double(double)> f;
  std::vector<double> at;
  void operator()(const double* y, double* dy) {
    at.push_back(y[0]);
    dy[0] = f(y[0]);
  }
};

struct Case {
  const char* what;
  fi::Settings settings;
  double span;
  std::function<double(double)> field;
  std::int32_t code;
  double end;  // the point answered, from x = 1
  std::uint64_t evaluations;
};

}  // namespace

TEST(FieldIntegration, ExitCodesPointsAndEvaluations) {
  const fi::Settings standard;
  fi::Settings noBudget = standard, noTolerance = standard;
  noBudget.budget = 0;
  noTolerance.absError = noTolerance.relError = 0;
  const auto one = [](double) { return 1.0; };
  const Case cases[] = {
      {"span 0: nothing evaluated", standard, 0, one, fi::Reached, 1, 0},
      // about -0.1 ((1e-5)^(1/5)), then grown and cut to end at -0.5
      {"unit field back by 0.5", standard, -0.5, one, fi::Reached, 0.5, 13},
      {"no budget: one step, then code 3", noBudget, -0.5, one, fi::BudgetUsedUp, 0.9, 7},
      {"zero tolerances", noTolerance, -0.5, one, fi::NoTolerance, 1, 6},
      {"a span that is not finite", standard, NaN, one, fi::NotFinite, 1, 0},
      {"no field at the start", standard, -0.5, [](double) { return NaN; }, fi::NotFinite, 1, 1},
      // the field fails past 0.85: the last finite point is the first step's
      {"a field that stops being finite", standard, -0.5,
       [](double y) { return y >= 0.85 ? 1.0 : NaN; }, fi::NotFinite, 0.9, 12},
  };
  for (const Case& c : cases) {
    Recorder field{c.field, {}};
    const double x = 1;
    const fi::Result r = fi::integrate(1, &x, c.span, c.settings, fi::Field(field));
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_NEAR(r.point[0], c.end, 1e-3) << c.what;
    EXPECT_EQ(r.evaluations, field.at.size()) << c.what;
    if (c.evaluations) {
      EXPECT_EQ(r.evaluations, c.evaluations) << c.what;
    }
  }
}

TEST(FieldIntegration, TheUnitFieldTakesAFirstStepOfATenthAndEndsExactly) {
  Recorder field{[](double) { return 1.0; }, {}};
  const double x = 1;
  const fi::Result r = fi::integrate(1, &x, -0.5, fi::Settings{}, fi::Field(field));
  ASSERT_EQ(field.at.size(), 13u);
  // the field at the first accepted point, then at the end
  EXPECT_NEAR(field.at[6], 1 - std::pow(1e-5 + 1e-9, 0.2), 1e-12);
  EXPECT_EQ(field.at[12], 0.5);
  EXPECT_EQ(r.point[0], 0.5);
  EXPECT_EQ(r.steps, 2u);
}

TEST(FieldIntegration, AStepThatNoLongerMovesTheTimeEndsEarly) {
  // After the first step every trial fails however short. Without epsilon
  // the smallest step is 0, and the steps would shrink by tenths to 0.
  Recorder field{[n = 0](double) mutable { return ++n <= 7 ? 1.0 : 1e300; }, {}};
  fi::Settings s;
  s.machineEpsilon = 0;
  s.budget = std::numeric_limits<std::uint32_t>::max();
  const double x = 1;
  const fi::Result r = fi::integrate(1, &x, -0.5, s, fi::Field(field));
  EXPECT_EQ(r.code, fi::StepTooSmall);
  EXPECT_LT(r.steps, 40u);
}

TEST(FieldIntegration, TheFifthOrderIsPropagatedWithItsErrorEstimate) {
  // y' = y: the step from 1 over h is e^h to fifth order.
  auto grow = [](const double* y, double* dy) { dy[0] = y[0]; };
  const double y = 1, dy = 1;
  for (double h : {0.1, -0.2}) {
    const fi::Step s = fi::fehlbergStep(1, h, &y, &dy, fi::Field(grow));
    EXPECT_NEAR(s.solution[0], std::exp(h), std::pow(std::fabs(h), 6)) << h;
    const double fourth = s.solution[0] - s.error[0];
    EXPECT_NEAR(fourth, std::exp(h), std::pow(std::fabs(h), 5)) << h;
    EXPECT_GT(std::fabs(fourth - std::exp(h)), std::fabs(s.solution[0] - std::exp(h))) << h;
  }
}

TEST(FieldIntegration, ARotationIsFollowedWithinTheTolerances) {
  // y1' = -y2, y2' = y1 from (1, 0) over a quarter turn, backwards.
  auto turn = [](const double* y, double* dy) {
    dy[0] = -y[1];
    dy[1] = y[0];
  };
  const double x[2] = {1, 0};
  fi::Settings s;
  s.absError = 1e-9;
  const fi::Result r = fi::integrate(2, x, -M_PI / 2, s, fi::Field(turn));
  EXPECT_EQ(r.code, fi::Reached);
  EXPECT_NEAR(r.point[0], 0, 1e-7);
  EXPECT_NEAR(r.point[1], -1, 1e-7);
}
