// GenericFieldOperator: the field along a flow line, the time guess, the
// spline and the search for the time at which a flow line meets a simplex.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"

using ns::Ref;

namespace {

// Serves as the distance where no closest point exists, so such a point loses each comparison, and
// as the time of a failed search.
constexpr double Infinity = std::numeric_limits<double>::infinity();
// A walk of the time guess stops after this many steps at most.
constexpr double MaxGuessSteps = 100000;

// Subset test on dimension bits: within(1, 3) is true, within(4, 3) is false.
bool within(std::uint8_t a, std::uint8_t b) { return (a & ~b) == 0; }

// Coordinates are packed by position in the event's space, not by dimension index. Those past
// MaxDimension are dropped and unused places stay 0.
field_integration::Vector coordinatesOf(const MatrixEvent& e) {
  field_integration::Vector v{};
  for (std::int32_t k = 0; k < std::min(e.dimension(), field_integration::MaxDimension); ++k)
    v[static_cast<std::size_t>(k)] = e.coordinate(static_cast<std::uint32_t>(k));
  return v;
}

// The squared distance of an event of the simplex's space to it.
double distanceTo(Simplex& s, MatrixEvent* p) {
  const Ref<MathMatrix> closest = p ? s.minimalSimplexPointTo(p) : nullptr;
  return closest ? closest->doubleValue() : Infinity;
}

// Projects first, because the simplex measures distances in its own space; the start of a walk and
// its points in the closure can thus be compared.
double distanceTo(Simplex& s, const MatrixEvent& p) {
  const Ref<MatrixEvent> q = p.projectTo(s.space());
  return distanceTo(s, q.get());
}

}  // namespace

// ---- the field and its integration

PerformanceField GenericFieldOperator::performanceFieldPointerAtOn(PerformanceField y,
                                                                   std::uint8_t space) {
  const Ref<MatrixEvent> at = MatrixEvent::newFromPointerWithSpace(y.values.data(), space);
  return performanceFieldPointerAt(at.get());
}

// One Fehlberg step of width h from y, with yp as the derivative there. The row holds n solution
// values, n error values and the new time: for n = 2, places 0 and 1 are the point, 2 and 3 the
// errors, and 4 is t + h.
NumberRow GenericFieldOperator::rKF_IntegrateWithErrorAndTime(std::int32_t n, double t, double h,
                                                              PerformanceField y,
                                                              std::uint8_t space,
                                                              PerformanceField yp) {
  // The clamp keeps the copies in the stage function within the fixed-size coordinate arrays.
  n = std::clamp(n, 1, field_integration::MaxDimension);
  auto stage = [this, space, n](const double* z, double* dz) {
    PerformanceField at;
    std::copy_n(z, n, at.values.begin());
    at.count = n;
    const PerformanceField f = performanceFieldPointerAtOn(at, space);
    std::copy_n(f.values.begin(), std::min(f.count, n), dz);
  };
  const field_integration::Step s =
      field_integration::fehlbergStep(n, h, y.values.data(), yp.values.data(), stage);
  NumberRow row;
  for (std::int32_t i = 0; i < n; ++i) row.push(s.solution[static_cast<std::size_t>(i)]);
  for (std::int32_t i = 0; i < n; ++i) row.push(s.error[static_cast<std::size_t>(i)]);
  row.push(t + h);
  return row;
}

// Follows the flow line from x over a signed span, negative meaning backwards in time. Failure is
// reported in the result's code, which callers must check before using the point.
field_integration::Result GenericFieldOperator::integrate(const MatrixEvent& x, double span) {
  ++myCalcCount;
  const std::uint8_t space = x.space();
  const std::int32_t n = std::min(x.dimension(), field_integration::MaxDimension);
  // Each stage point is a new event: the field remembers events by identity.
  auto field = [this, space, n](const double* y, double* dy) {
    const Ref<MatrixEvent> at = MatrixEvent::newFromPointerWithSpace(y, space);
    const PerformanceField f = performanceFieldPointerAt(at.get());
    std::copy_n(f.values.begin(), std::min(f.count, n), dy);
  };
  const field_integration::Vector start = coordinatesOf(x);
  return field_integration::integrate(n, start.data(), span, settings(), field);
}

// The row is the end point followed by the result code, so three dimensions give four entries. A
// null event gives an empty row.
NumberRow GenericFieldOperator::integrateFieldFromAt(MatrixEvent* x, double span) {
  NumberRow row;
  if (!x) return row;
  const field_integration::Result r = integrate(*x, span);
  for (std::int32_t k = 0; k < std::min(x->dimension(), field_integration::MaxDimension); ++k)
    row.push(r.point[static_cast<std::size_t>(k)]);
  row.push(r.code);
  return row;
}

// ---- estimates

double GenericFieldOperator::frameExtentIn(std::uint8_t space) const {
  // The sum of the frame's side lengths in the given dimensions, used to bound the walk of the
  // time guess.
  double extent = 0;
  for (std::int32_t i = 0; i < 6; ++i)
    if (space >> i & 1u) extent += std::fabs(frameEndAt(i) - frameOriginAt(i));
  return extent;
}

// Walks the flow line in coarse steps and returns the time of the point closest to the simplex. It
// returns 0 if no point comes closer than x itself. The step width d must be positive.
double GenericFieldOperator::guessTimeFromToWith(MatrixEvent* x, Simplex* s, double d) {
  if (!x || !s) return 0;
  const std::uint8_t q = s->space();
  const std::uint8_t c = hierarchyClosureOfSpace(q);
  double best = distanceTo(*s, *x);
  double time = 0;
  // A walk that never leaves the frame (a field turning round) ends, and one
  // where the field vanishes stays where it is.
  const double bound = std::min(MaxGuessSteps, std::ceil(frameExtentIn(c) / d) + 1);
  auto walk = [&](double direction) {
    // Both walks start afresh from x, but best and time are shared, so the second one wins only
    // with a strictly smaller distance.
    Ref<MatrixEvent> z = x->projectTo(c);
    double t = 0;
    for (double steps = 0; z; ++steps) {
      const double dist = distanceTo(*s, *z);
      const PerformanceField f = performanceFieldPointerAt(z.get());
      double m = 0;
      for (std::int32_t k = 0; k < f.count; ++k)
        if (std::fabs(f[static_cast<std::size_t>(k)]) > std::fabs(m))
          m = f[static_cast<std::size_t>(k)];
      if (dist < best) {
        time = t;
        best = dist;
      }
      if (m == 0 || !std::isfinite(m) || !(steps < bound)) return;
      // Scales the step so that the coordinate with the largest field component moves by d. For d
      // = 0.5 and a field of (2, 1), m is 2 and scale 0.25: walk(1) changes the point by (-0.5,
      // -0.25) and the time by -0.25.
      const double scale = d / m;
      field_integration::Vector y = coordinatesOf(*z);
      for (std::int32_t k = 0; k < f.count; ++k)
        y[static_cast<std::size_t>(k)] -= direction * scale * f[static_cast<std::size_t>(k)];
      z = MatrixEvent::newFromPointerWithSpace(y.data(), c);
      t -= direction * scale;
      // Tested before the next measurement, so a point outside the frame cannot become the best
      // one.
      if (!frameContains(z.get())) return;
    }
  };
  if (myDoBackwardTimeGuess) walk(1);
  if (myDoForwardTimeGuess) walk(-1);
  return time;
}

// Splines each coordinate of p on its own, from the points, velocities and times of both ends. The
// result lies in the space of p; a coordinate that another event lacks is read as 0.
Ref<MatrixEvent> GenericFieldOperator::splineFromToAt(MatrixEvent* p, MatrixEvent* vp, double tp,
                                                      MatrixEvent* q, MatrixEvent* vq, double tq,
                                                      double s) {
  if (!p || !vp || !q || !vq) return nullptr;
  Ref<MatrixEvent> r = ns::as<MatrixEvent>(p->clone());
  auto at = [](const MatrixEvent* e, std::int32_t k) {
    return k < e->dimension() ? e->coordinate(static_cast<std::uint32_t>(k)) : 0.0;
  };
  // Coordinates are read by position from 0 but written by dimension index, and indexOfDimension
  // counts positions from 1.
  for (std::int32_t k = 0; k < p->dimension(); ++k)
    r->setDoubleValueAtIndex(spline(at(p, k), at(vp, k), tp, at(q, k), at(vq, k), tq, s),
                             static_cast<std::int32_t>(p->indexOfDimension(k + 1)));
  return r;
}

// ---- hit points

Ref<ns::Array> GenericFieldOperator::recordOf(const std::optional<HitPoint>& h) {
  if (!h) return nullptr;
  auto entries = ns::make<MathMatrix>();
  entries->initRowsColsAndValueWithCoefficients(1, 2, 0.0, true);
  entries->setDoubleValueAt(h->distance, 0u);
  entries->setDoubleValueAt(h->code, 1u);
  entries->setDoubleValue(h->time);
  auto record = ns::Array::mutableArray(2);
  record->addObject(h->point.get());
  record->addObject(entries.get());
  return record;
}

Ref<ns::Array> GenericFieldOperator::hitPointFromEventOnSimplex(MatrixEvent* x, Simplex* s) {
  return x && s ? recordOf(hitPoint(x, *s)) : nullptr;
}

Ref<ns::Array> GenericFieldOperator::hitPointFromEventProjectionClosureOnSimplexAtTimeIterations(
    MatrixEvent* x, MatrixEvent* xq, MatrixEvent* xc, Simplex* s, double t0, std::uint32_t limit) {
  return s ? recordOf(trialSearch(x, xq, xc, *s, t0, limit)) : nullptr;
}

// Tries a first time taken from the velocity at the event, then falls back on walks with ever
// finer steps until a search succeeds or the step drops below myMesh. Null means that the
// simplex's space or its closure does not fit into the event's, which perform turns into NoSearch.
std::optional<GenericFieldOperator::HitPoint> GenericFieldOperator::hitPoint(MatrixEvent* x,
                                                                             Simplex& s) {
  const std::uint8_t q = s.space();
  const std::uint8_t c = hierarchyClosureOfSpace(q);
  if (!within(q, c) || !within(c, x->space())) return std::nullopt;
  const Ref<MatrixEvent> xq = x->projectTo(q);
  const Ref<MatrixEvent> xc = x->projectTo(c);
  // Half the distance to the nearest frame edge.
  double d = std::numeric_limits<double>::max();
  for (std::int32_t k = 1; k <= xc->dimension(); ++k) {
    const auto i = static_cast<std::int32_t>(xc->indexOfDimension(k));
    const double v = xc->coordinate(static_cast<std::uint32_t>(k - 1));
    // A distance of 0 is passed over: an event sitting on a frame edge would otherwise make d 0
    // and shut off the refinement below.
    for (double edge : {frameOriginAt(i), frameEndAt(i)})
      if (const double half = std::fabs(v - edge) / 2; half != 0) d = std::min(d, half);
  }
  const Ref<MatrixEvent> velocity = performanceFieldAt(xc.get());
  const Ref<MatrixEvent> vq = velocity->projectTo(q);
  const double t0 = s.minimalSimplexParameterToIn(xq.get(), vq.get());
  std::optional<HitPoint> r = trialSearch(x, xq.get(), xc.get(), s, t0, myLimit);
  // If the smallest nonzero distance to an edge is 8, d starts at 4 and goes on with 2 and 1; with
  // a mesh of 1 it stops there.
  for (double previous = t0; r && r->code != Code::Reached && d >= myMesh && d > 0; d /= 2) {
    const double g = guessTimeFromToWith(x, &s, d);
    // An unchanged guess would only repeat the same search, so the step is refined without one.
    if (g != previous) r = trialSearch(x, xq.get(), xc.get(), s, g, myLimit);
    previous = g;
  }
  return r;
}

// Corrects the flow time trial by trial until the point is very near the simplex. The list w
// records the trials and guards against repeated times, while z is the closure-space point of the
// latest one, from which the next integration starts.
std::optional<GenericFieldOperator::HitPoint> GenericFieldOperator::trialSearch(
    MatrixEvent* x, MatrixEvent* xq, MatrixEvent* xc, Simplex& s, double t0, std::uint32_t limit) {
  if (!x || !xq || !xc || !within(xq->space(), xc->space()) || !within(xc->space(), x->space()))
    return std::nullopt;
  ++myHitPointCalls;
  pollWithinEvent();
  const double d0 = distanceTo(s, xq);
  if (s.isVeryNearTo(xq)) return HitPoint{Ref<MatrixEvent>(xq), d0, Code::Reached, 0};
  // A failed search reports the unmoved projection, its starting distance and an infinite time, so
  // the code must be read before the time.
  auto fail = [&](std::int32_t code) { return HitPoint{Ref<MatrixEvent>(xq), d0, code, Infinity}; };
  // A trial stopped by the limit counts only within the neighbourhood.
  auto answer = [&](const HitPoint& trial) {
    const Ref<MatrixEvent> p = trial.point->projectTo(s.space());
    return p && s.isVeryNearTo(p.get()) ? trial : fail(Code::BudgetUsedUp);
  };
  const std::uint8_t c = xc->space();
  // The point reached from z over the span; none, with the code, on failure.
  auto reach = [&](const MatrixEvent& z, double span, std::int32_t& code) {
    const field_integration::Result r = integrate(z, span);
    code = r.code;
    return MatrixEvent::newFromPointerWithSpace(r.point.data(), c);
  };
  std::int32_t code = Code::Reached;
  // The second trial needs a time other than 0, the time of the first; equal times would end the
  // search as NoProgress.
  const double t1 = t0 == 0 ? -0.1 : t0;
  const Ref<MatrixEvent> y1 = reach(*xc, t1, code);
  if (code != Code::Reached) return fail(code);
  const HitPoint u{Ref<MatrixEvent>(xc), d0, Code::Reached, 0};
  const HitPoint v{y1, distanceTo(s, *y1), Code::Reached, t1};
  // The closer of the two starting trials goes last, as the search continues from the end of the
  // list. On a tie that is the integrated point.
  std::vector<HitPoint> w = v.distance <= u.distance ? std::vector{u, v} : std::vector{v, u};
  Ref<MatrixEvent> z = w[1].point;
  // A limit of 1 allows the better starting trial as the answer, a limit of 0 none at all.
  if (limit < 2) return limit == 1 ? answer(w[1]) : fail(Code::BudgetUsedUp);
  for (std::size_t k = 1;; ++k) {
    pollWithinEvent();
    const HitPoint current = w[k];
    if (s.isVeryNearTo(current.point.get())) return current;
    // Coming back to an earlier time would send the search round in a circle, so it ends here.
    const double tk = current.time;
    for (std::size_t j = 0; j < k; ++j)
      if (w[j].time == tk) return fail(Code::NoProgress);
    auto taken = [&](double t) {
      return std::any_of(w.begin(), w.end(), [t](const HitPoint& h) { return h.time == t; });
    };
    const Ref<MatrixEvent> pk = current.point->projectTo(s.space());
    const Ref<MatrixEvent> vk = performanceFieldAt(current.point.get())->projectTo(s.space());
    const double a = s.minimalSimplexParameterToIn(pk.get(), vk.get());
    double tnew = 0;
    if (a != 0) {
      // Shortens the step until its time is new. With tk = 2, a = 1 and times 0, 2 and 3 used, j =
      // 1 gives 3, which is taken, and j = 2 gives 2.5.
      std::uint32_t j = 1;
      while (j <= limit && taken(tk + a / j)) ++j;
      tnew = tk + a / j;
    } else {
      // The velocity offers no step here, so the smallest gap to an earlier trial is used, leading
      // away from the first one: times 0 and then 1 give 2.
      double gap = Infinity;
      for (std::size_t j = 0; j < k; ++j) gap = std::min(gap, std::fabs(tk - w[j].time));
      tnew = w[0].time > tk ? tk - gap : tk + gap;
    }
    // The span is relative, because z already lies at time tk.
    Ref<MatrixEvent> reached = reach(*z, tnew - tk, code);
    if (code != Code::Reached) return fail(code);
    double dist = distanceTo(s, *reached);
    double time = tnew;
    // A step that leads farther away is mirrored once: from tk = 1, a try at 1.5 becomes one at
    // 0.5. If that is farther too, the search gives up, so accepted distances never grow.
    if (dist > current.distance) {
      reached = reach(*z, tk - tnew, code);
      if (code != Code::Reached) return fail(code);
      dist = distanceTo(s, *reached);
      if (dist > current.distance) return fail(Code::NoProgress);
      time = 2 * tk - tnew;
    }
    // The full point is kept for the next integration, since the list entry below is cut down to
    // the simplex's space.
    z = reached;
    w.push_back(HitPoint{reached->projectTo(s.space()), dist, Code::Reached, time});
    // A limit of 2 allows one correction after the two starting trials, a limit of 3 allows two.
    if (k + 1 >= limit) return answer(w.back());
  }
}
