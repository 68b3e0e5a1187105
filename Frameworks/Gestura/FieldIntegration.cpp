/*
 * Follows an autonomous flow from a start point over a signed time span with adaptive steps. The
 * driver evaluates the field once at the current point and hands that slope to the step function
 * as its first stage, so a retry from the same point reuses it. The error estimate of each trial
 * decides whether the point advances and how long the next step is. Each exit returns the same
 * result record, with the code telling how far its point can be relied on.
 */
#include "Frameworks/Gestura/FieldIntegration.h"

#include <algorithm>
#include <cmath>

namespace field_integration {

namespace {

// Fehlberg's 4(5) pair: nodes, stage coefficients, the fifth-order weights
// and the differences of the fifth- and fourth-order weights.
constexpr double A21 = 1.0 / 4;
// The field has no time argument, so the nodes show only as row sums: this row gives 3/8, the next
// 12/13, then 1 and 1/2.
constexpr double A31 = 3.0 / 32, A32 = 9.0 / 32;
constexpr double A41 = 1932.0 / 2197, A42 = -7200.0 / 2197, A43 = 7296.0 / 2197;
constexpr double A51 = 439.0 / 216, A52 = -8.0, A53 = 3680.0 / 513, A54 = -845.0 / 4104;
constexpr double A61 = -8.0 / 27, A62 = 2.0, A63 = -3544.0 / 2565, A64 = 1859.0 / 4104,
                 A65 = -11.0 / 40;
constexpr double B1 = 16.0 / 135, B3 = 6656.0 / 12825, B4 = 28561.0 / 56430, B5 = -9.0 / 50,
                 B6 = 2.0 / 55;
// These sum to 0 while the B weights sum to 1, so a constant field moves by h times its value with
// no error beyond rounding.
constexpr double E1 = 1.0 / 360, E3 = -128.0 / 4275, E4 = -2197.0 / 75240, E5 = 1.0 / 50,
                 E6 = 2.0 / 55;

// The driver's constants: 9^5 makes 0.9 / (e / scale)^(1/5) equal 0.1 at
// that ratio, and (0.9 / 5)^5 caps the growth of a step at 5.
constexpr double ShrinkByTenth = 59049;
constexpr double GrowByFive = 0.0001889568;

// A NaN loses the comparison in std::max and is skipped, so callers test with allFinite first.
double maxAbs(std::int32_t n, const double* v) {
  double m = 0;
  for (std::int32_t i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

bool allFinite(std::int32_t n, const double* v) {
  for (std::int32_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

Step fehlbergStep(std::int32_t n, double h, const double* y, const double* k1, const Field& field) {
  Vector k2{}, k3{}, k4{}, k5{}, k6{}, z{};
  for (std::int32_t i = 0; i < n; ++i) z[i] = y[i] + h * (A21 * k1[i]);
  field(z.data(), k2.data());
  for (std::int32_t i = 0; i < n; ++i) z[i] = y[i] + h * (A31 * k1[i] + A32 * k2[i]);
  field(z.data(), k3.data());
  for (std::int32_t i = 0; i < n; ++i) z[i] = y[i] + h * (A41 * k1[i] + A42 * k2[i] + A43 * k3[i]);
  field(z.data(), k4.data());
  for (std::int32_t i = 0; i < n; ++i)
    z[i] = y[i] + h * (A51 * k1[i] + A52 * k2[i] + A53 * k3[i] + A54 * k4[i]);
  field(z.data(), k5.data());
  for (std::int32_t i = 0; i < n; ++i)
    z[i] = y[i] + h * (A61 * k1[i] + A62 * k2[i] + A63 * k3[i] + A64 * k4[i] + A65 * k5[i]);
  field(z.data(), k6.data());
  Step s;
  for (std::int32_t i = 0; i < n; ++i) {
    s.solution[i] = y[i] + h * (B1 * k1[i] + B3 * k3[i] + B4 * k4[i] + B5 * k5[i] + B6 * k6[i]);
    s.error[i] = h * (E1 * k1[i] + E3 * k3[i] + E4 * k4[i] + E5 * k5[i] + E6 * k6[i]);
  }
  return s;
}

Result integrate(std::int32_t n, const double* x, double T, const Settings& s, const Field& field) {
  Result r;
  n = std::clamp(n, 0, MaxDimension);
  std::copy(x, x + n, r.point.begin());
  if (T == 0) return r;
  auto end = [&r](std::int32_t code) {
    r.code = code;
    return r;
  };
  if (!std::isfinite(T) || !allFinite(n, x)) return end(NotFinite);
  Vector y = r.point, dy{};
  field(y.data(), dy.data());
  ++r.evaluations;
  if (!allFinite(n, dy.data())) return end(NotFinite);
  const double abs = s.absError, rel = s.relError, eps = s.machineEpsilon;
  const double tol = rel * maxAbs(n, y.data()) + abs;
  const double slope = maxAbs(n, dy.data());
  double h = std::fabs(T);
  // Picks h so that h^5 * slope equals tol: with tol 1e-5, slope 1 and T = 1 the first step is
  // 0.1. A zero slope fails the test, so it is never divided by.
  if (std::pow(std::fabs(T), 5) * slope > tol)
    h = std::max(std::pow(tol / slope, 0.2), eps * std::fabs(T));
  h = std::copysign(h, T);
  if (!std::isfinite(h)) return end(NotFinite);
  double t = 0;
  std::uint64_t c = 0;  // the budget's count: 5 per rejected trial, 6 per accepted
  for (;;) {
    const double hmin = eps * std::fabs(t);
    const double dt = T - t;
    bool last = false;
    // Looks two steps ahead to avoid a tiny last step. With 1 left, h = 0.6 becomes 0.5, while h =
    // 0.95 is stretched to 1 and marked last.
    if (2 * std::fabs(h) > std::fabs(dt)) {
      if (0.9 * std::fabs(dt) > std::fabs(h)) {
        h = dt / 2;
      } else {
        h = dt;
        last = true;
      }
    }
    bool failed = false;
    double e = 0, scale = 0, taken = 0;
    Step step;
    for (;;) {
      // Tested before a trial, so the budget can be overrun: at 1000, 167 accepted trials without
      // a rejection bring c to 1002, and the next is refused.
      if (c > s.budget) return end(BudgetUsedUp);
      taken = h;
      step = fehlbergStep(n, h, y.data(), dy.data(), field);
      ++r.steps;
      r.evaluations += 5;
      if (!allFinite(n, step.solution.data()) || !allFinite(n, step.error.data())) {
        r.point = y;
        return end(NotFinite);
      }
      r.point = step.solution;
      e = maxAbs(n, step.error.data());
      scale = rel * (maxAbs(n, y.data()) + maxAbs(n, step.solution.data())) / 2 + abs;
      if (scale == 0) return end(NoTolerance);
      if (e >= scale) {
        // An error of 32 times the scale gives 0.9 / 2, so h shrinks to 0.45 h. The trial's own
        // length stays in taken, which is what t advances by.
        h = e >= ShrinkByTenth * scale ? h / 10 : 0.9 * h / std::pow(e / scale, 0.2);
        last = false;
        failed = true;
        if (std::fabs(h) <= hmin || t + h == t) return end(StepTooSmall);
      }
      c += 5;
      if (!(e > scale)) break;
    }
    y = step.solution;
    t += taken;
    field(y.data(), dy.data());
    ++r.evaluations;
    ++c;
    if (!allFinite(n, dy.data())) return end(NotFinite);
    if (!failed) {
      // An error of 1/32 of the scale lets h grow by 1.8. The first branch also catches e = 0
      // before the division, and a step that followed a rejection does not grow at all.
      const double f = e <= GrowByFive * scale ? 5 : 0.9 * std::pow(scale / e, 0.2);
      h = std::copysign(std::max(hmin, f * std::fabs(h)), h);
      if (!std::isfinite(h)) return end(NotFinite);
    }
    // The flag ends the loop because the rounded sum t need not equal T exactly.
    if (last) return r;
  }
}

}  // namespace field_integration
