#pragma once
// The integration of a flow y' = F(y) on at most six coordinates: one step
// of Fehlberg's 4(5) pair (the fifth order propagated, with its error
// estimate) and the classic RKF45 driver with its step-size control, its
// budget of field evaluations and its exit codes. Plain doubles on the
// stack: neither the step nor the driver allocates; the field is called
// through a reference to any callable.
//
// A span, field value or step that is not finite ends the integration with
// code 1 at the last finite point; a step that no longer moves the time
// ends it with code 5.

#include <array>
#include <cstdint>
#include <type_traits>

namespace field_integration {

constexpr std::int32_t MaxDimension = 6;
using Vector = std::array<double, MaxDimension>;

// The exit codes of an integration and of a hit-point search.
enum Code : std::int32_t {
  Reached = 0,
  NotFinite = 1,
  NoProgress = 2,
  BudgetUsedUp = 3,
  NoTolerance = 4,
  StepTooSmall = 5,
  NoSearch = 2147483647,
};

// The field at y (n coordinates) into dy; not owned, called in place.
class Field {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Field>) Field(F& f)  // NOLINT: a view of f
      : context_(&f),
        call_([](void* c, const double* y, double* dy) { (*static_cast<F*>(c))(y, dy); }) {}
  void operator()(const double* y, double* dy) const { call_(context_, y, dy); }

 private:
  void* context_;
  void (*call_)(void*, const double*, double*);
};

struct Settings {
  double absError = 1e-5;
  double relError = 1e-9;
  double machineEpsilon = 2e-15;
  std::uint32_t budget = 1000;  // field evaluations per integration
};

struct Step {
  Vector solution{};  // fifth order, at t + h
  Vector error{};     // fifth minus fourth order, signed
};

// One step from y with dy = F(y): the five further stages, five evaluations.
Step fehlbergStep(std::int32_t n, double h, const double* y, const double* dy, const Field& field);

struct Result {
  Vector point{};  // the point reached, or the last trial point
  std::int32_t code = Reached;
  std::uint32_t steps = 0;        // Fehlberg steps taken, rejected ones included
  std::uint64_t evaluations = 0;  // field evaluations made
};

// From x over the span T (from time 0 to T, either sign).
Result integrate(std::int32_t n, const double* x, double T, const Settings& settings,
                 const Field& field);

}  // namespace field_integration
