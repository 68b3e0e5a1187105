// Evaluation of a weight by splines: smooth steps between the normalised
// event values, the tolerance margins, deformation, temporary settings,
// boil-down and the partial derivatives.
//
// The rules read the events in list order with linear scans. While the list
// is marked sorted the same scans are answered by binary search, which gives
// the same indices because the order is by first, then second coordinate.

#include <cmath>
#include <limits>
#include <optional>

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Frameworks/Ombrette/Weight/Weight.h"

using ns::Ref;

namespace {

// A value along a column and its derivative in the second coordinate.
struct Slope {
  double value;
  double derivative;
};

// The value inside the box of the events and its partials by x and y.
struct Interior {
  double value;
  double dx;
  double dy;
};

class EventScan {
 public:
  explicit EventScan(const Weight& w)
      : w_(w),
        items_(w.events().myArray()->items()),
        n_(static_cast<std::int64_t>(items_.size())),
        sorted_(w.events().isSorted()) {}

  std::int64_t count() const { return n_; }
  double c0(std::int64_t i) const { return event(i).coordinate(0); }
  double c1(std::int64_t i) const { return event(i).coordinate(1); }
  double v(std::int64_t i) const { return w_.normWeightAt(static_cast<std::uint32_t>(i)); }

  // From lo upward while going holds: the first index where it fails, or hi.
  template <class Going>
  std::int64_t up(std::int64_t lo, std::int64_t hi, Going going) const {
    if (sorted_) {
      while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (going(mid))
          lo = mid + 1;
        else
          hi = mid;
      }
      return lo;
    }
    while (lo < hi && going(lo)) ++lo;
    return lo;
  }

  // From hi - 1 downward while going holds: the index where it fails, or lo - 1.
  template <class Going>
  std::int64_t down(std::int64_t lo, std::int64_t hi, Going going) const {
    if (sorted_) {
      std::int64_t a = lo;
      std::int64_t b = hi;
      while (a < b) {
        const std::int64_t mid = a + (b - a) / 2;
        if (going(mid))
          b = mid;
        else
          a = mid + 1;
      }
      return a - 1;
    }
    std::int64_t k = hi - 1;
    while (k >= lo && going(k)) --k;
    return k;
  }

  // The run of consecutive events with the first coordinate of event k.
  std::int64_t columnStart(std::int64_t k) const {
    const double x = c0(k);
    return down(0, k, [&](std::int64_t i) { return c0(i) == x; }) + 1;
  }
  std::int64_t columnEnd(std::int64_t k) const {
    const double x = c0(k);
    return up(k + 1, n_, [&](std::int64_t i) { return c0(i) == x; }) - 1;
  }

  Slope between(std::int64_t k, double y) const {
    const double a = c1(k);
    const double b = c1(k + 1);
    return {cube(a, v(k), b, v(k + 1), y), Dcube(a, v(k), b, v(k + 1), y)};
  }

  // The column [s, e] at height y, scanned from its top.
  Slope fromTop(std::int64_t s, std::int64_t e, double y) const {
    const std::int64_t k = down(s, e + 1, [&](std::int64_t i) { return c1(i) > y; });
    if (k == e) return {v(e), 0};
    if (k < s) return {v(s), 0};
    return between(k, y);
  }

  // The column [s, e] at height y, scanned from its bottom.
  Slope fromBottom(std::int64_t s, std::int64_t e, double y) const {
    const std::int64_t k = up(s, e + 1, [&](std::int64_t i) { return c1(i) <= y; });
    if (k == s) return {v(s), 0};
    if (k > e) return {v(e), 0};
    return between(k - 1, y);
  }

  Interior interior(double x, double y) const {
    const std::int64_t h = down(0, n_, [&](std::int64_t i) { return !(c0(i) <= x); });
    if (h < 0) {
      const Slope c = fromBottom(0, columnEnd(0), y);
      return {c.value, 0, c.derivative};
    }
    if (h == n_ - 1) {
      const Slope c = fromTop(columnStart(h), h, y);
      return {c.value, 0, c.derivative};
    }
    const Slope l = fromTop(columnStart(h), columnEnd(h), y);
    const Slope r = fromBottom(columnStart(h + 1), columnEnd(h + 1), y);
    const double a = c0(h);
    const double b = c0(h + 1);
    return {cube(a, l.value, b, r.value, x), Dcube(a, l.value, b, r.value, x),
            cube(a, l.derivative, b, r.derivative, x)};
  }

 private:
  const MatrixEvent& event(std::int64_t i) const {
    return static_cast<const MatrixEvent&>(*items_[static_cast<std::size_t>(i)]);
  }

  const Weight& w_;
  const std::vector<Ref<ns::Object>>& items_;
  std::int64_t n_;
  bool sorted_;
};

// The factor by which a margin pulls a value back to 1, and its derivative.
struct Margin {
  bool inside;
  double factor;
  double derivative;
};

Margin margin(double lo, double hi, double tol, double x) {
  if (x < lo) return {false, cube(lo - tol, 0, lo, 1, x), Dcube(lo - tol, 0, lo, 1, x)};
  if (x > hi) return {false, cube(hi, 1, hi + tol, 0, x), Dcube(hi, 1, hi + tol, 0, x)};
  return {true, 1, 0};
}

}  // namespace

double Weight::splineAt(const MatrixEvent* p) const {
  switch (dimension()) {
    case 1:
      return cubeSplineAt(p);
    case 2:
      return twoDSplineAt(p);
    default:
      return 1;
  }
}

namespace {

// The one-dimensional spline through the events, 1 beyond the tolerance
// margins, with piece the cube function or its derivative and outside what
// it answers where the weight has no influence.
double oneDSpline(const Weight& w, double tolerance, const MatrixEvent* p, double outside,
                  double (*piece)(double, double, double, double, double)) {
  const EventScan scan(w);
  const std::int64_t n = scan.count();
  // A weight without events has no influence.
  if (n == 0 || !p) return outside;
  const double x = p->coordinate(0);
  const double a = scan.c0(0);
  const double b = scan.c0(n - 1);
  if (a - tolerance >= x || x >= b + tolerance) return outside;
  if (x <= a) return piece(a - tolerance, 1, a, scan.v(0), x);
  if (x >= b) return piece(b, scan.v(n - 1), b + tolerance, 1, x);
  const std::int64_t f = scan.up(0, n, [&](std::int64_t i) { return x > scan.c0(i); });
  // Only an undefined coordinate (of the point or of the first event) leaves
  // no event below x.
  if (f == 0) return std::numeric_limits<double>::quiet_NaN();
  return piece(scan.c0(f - 1), scan.v(f - 1), scan.c0(f), scan.v(f), x);
}

}  // namespace

double Weight::cubeSplineAt(const MatrixEvent* p) const {
  return oneDSpline(*this, myTolerance, p, 1, cube);
}

double Weight::dCubeSplineAt(const MatrixEvent* p) const {
  return oneDSpline(*this, myTolerance, p, 0, Dcube);
}

namespace {

// Where a point lies against a two-dimensional weight: its coordinates and
// its margins in x and y; nothing when the weight is empty or the point lies
// beyond the tolerance, where the weight has no influence.
struct TwoDFrame {
  double x, y;
  Margin sx, sy;
};

std::optional<TwoDFrame> twoDFrame(const EventScan& scan, double ymin, double ymax, double tol,
                                   const MatrixEvent* p) {
  const std::int64_t n = scan.count();
  if (n == 0 || !p) return std::nullopt;
  const double x = p->coordinate(0);
  const double y = p->coordinate(1);
  const double xmin = scan.c0(0);
  const double xmax = scan.c0(n - 1);
  if (y >= ymax + tol || y <= ymin - tol || x <= xmin - tol || x >= xmax + tol) return std::nullopt;
  return TwoDFrame{x, y, margin(xmin, xmax, tol, x), margin(ymin, ymax, tol, y)};
}

}  // namespace

double Weight::twoDSplineAt(const MatrixEvent* p) const {
  const EventScan scan(*this);
  const auto f = twoDFrame(scan, minCoordinate(1), maxCoordinate(1), myTolerance, p);
  if (!f) return 1;
  const double r = scan.interior(f->x, f->y).value;
  if (f->sx.inside && f->sy.inside) return r;
  return 1 + (r - 1) * f->sx.factor * f->sy.factor;
}

double Weight::partialTwoDSplineAt(std::uint32_t k, const MatrixEvent* p) const {
  if (k != 1 && k != 2) return 0;
  const EventScan scan(*this);
  const auto f = twoDFrame(scan, minCoordinate(1), maxCoordinate(1), myTolerance, p);
  if (!f) return 0;
  const Margin& sx = f->sx;
  const Margin& sy = f->sy;
  const double x = f->x;
  const double y = f->y;
  const Margin& along = k == 1 ? sx : sy;
  const Margin& other = k == 1 ? sy : sx;
  const Interior in = scan.interior(x, y);
  // Beyond the events along k the interior value is flat in k: only the
  // margin factor moves (of 1 + (r - 1) sx sy).
  if (!along.inside) return (in.value - 1) * along.derivative * other.factor;
  // A single column has no slope in x.
  return (k == 1 ? in.dx : in.dy) * other.factor;
}

double Weight::partialOfSplineAt(std::uint32_t k, const MatrixEvent* p) const {
  if (dimension() == 1) return dCubeSplineAt(p);
  if (dimension() == 2 && k <= 2) return partialTwoDSplineAt(k, p);
  return 0;
}

// ---- deformation and temporary settings

namespace {

// Derivative of tol1Dsupport by x.
double dTol1Dsupport(double v, double lo, double hi, double tol, double x) {
  if (hi <= lo || tol == 0 || (lo < x && x < hi)) return 0;
  if (x <= lo) return Dcube(std::fabs(tol) / (-1000) + lo, 0, lo, 1, x) * v;
  if (x >= hi) return Dcube(hi, 1, std::fabs(tol) / 1000 + hi, 0, x) * v;
  return 0;
}

// Derivative of deform(y, s) by s.
double dDeformByStrength(double y, double s) {
  const double e = std::exp(s + s);
  const double q = (e + y) - e * y;
  return -2 * e * y * (1 - y) / (q * q);
}

}  // namespace

Weight::Strength Weight::strengthAt(const MatrixEvent* p, double d, std::uint32_t k) const {
  // Read by dimension index: the event need not be in the weight's space.
  const double x1 = p->doubleValueAtIndex(static_cast<std::int32_t>(indexOfDimension(1)));
  const double lo1 = minCoordinate(0);
  const double hi1 = maxCoordinate(0);
  const double s1 = tol1Dsupport(d, lo1, hi1, myTolerance, x1);
  const double ds1 = dTol1Dsupport(d, lo1, hi1, myTolerance, x1);
  if (dimension() == 1) return {s1, ds1};
  const double x2 = p->doubleValueAtIndex(static_cast<std::int32_t>(indexOfDimension(2)));
  const double lo2 = minCoordinate(1);
  const double hi2 = maxCoordinate(1);
  const double s2 = tol1Dsupport(d, lo2, hi2, myTolerance, x2);
  const double ds = k == 1   ? ds1 * s2
                    : k == 2 ? s1 * dTol1Dsupport(d, lo2, hi2, myTolerance, x2)
                             : 0;
  return {s1 * s2, ds};
}

double Weight::deformedValue(double s, double d, const MatrixEvent* p) const {
  const double low = lowNorm();
  const double width = std::fabs(myRange);
  return low + width * deform((s - low) / width, strengthAt(p, d, 0).s);
}

double Weight::splineAtDeformation(const MatrixEvent* p, double d) const {
  if (d == 0 || !p) return splineAt(p);
  switch (dimension()) {
    case 1:
      return deformedValue(cubeSplineAt(p), d, p);
    case 2:
      return deformedValue(twoDSplineAt(p), d, p);
    default:
      return 1;
  }
}

void Weight::restoreNorms(const Norms& n) {
  myStartNorm = n.start;
  myRange = n.range;
  myTolerance = n.tolerance;
  if (myBDWeight) myBDWeight->restoreNorms(n);
}

template <class Eval>
double Weight::withSettings(double lo, double hi, double t, bool inv, Eval eval) {
  // Restored field by field: giving the noted norms back through the
  // clamping setters would not restore every interval exactly.
  const Norms saved = norms();
  setLowNorm(lo);
  setHighNorm(hi);
  setTolerance(t);
  setInversion(inv);
  const double result = eval();
  restoreNorms(saved);
  return result;
}

double Weight::splineAtLowNormHighNormToleranceInversionDeformation(const MatrixEvent* p, double lo,
                                                                    double hi, double t, bool inv,
                                                                    double d) {
  return withSettings(lo, hi, t, inv, [&] { return splineAtDeformation(p, d); });
}

double Weight::partialOfSplineDeformationAt(std::uint32_t k, const MatrixEvent* p, double d) const {
  if (!p) return 0;
  const double slope = partialOfSplineAt(k, p);
  if (d == 0 || (dimension() != 1 && dimension() != 2)) return slope;
  // The deformed value is low + width * deform(u, s) with u the undeformed
  // value in units of the interval and s the strength, both moving with k.
  const double low = lowNorm();
  const double width = std::fabs(myRange);
  const double u = (splineAt(p) - low) / width;
  const Strength s = strengthAt(p, d, k);
  return derDeform(u, s.s) * slope + width * dDeformByStrength(u, s.s) * s.ds;
}

double Weight::partialOfSplineAtLowNormHighNormToleranceInversionDeformation(
    std::uint32_t k, const MatrixEvent* p, double lo, double hi, double t, bool inv, double d) {
  return withSettings(lo, hi, t, inv, [&] { return partialOfSplineDeformationAt(k, p, d); });
}

// ---- boil-down

Ref<Weight> Weight::bDWeightTo(std::int64_t index) {
  sort();
  const std::uint8_t b =
      index >= 0 && index <= 7 ? spaceOfIndex(static_cast<std::int32_t>(index)) : 0;
  if ((mySpace & b) == 0) return nullptr;
  if (dimension() == 1) return copyWeight();
  if (dimension() != 2) return nullptr;
  auto w = ns::make<Weight>();
  w->setOmbretteName(ombretteName());
  w->setNameString(nameString());
  w->setSpaceTo(b);
  w->setStartNorm(myStartNorm);
  w->setRange(myRange);
  w->setTolerance(myTolerance);
  auto projected = ns::make<OrderedList>();
  for (std::uint32_t i = 0; i < count(); ++i) projected->addObject(eventAt(i)->projectTo(b).get());
  projected->sort();
  const std::uint64_t m = projected->count();
  for (std::uint64_t i = 0; i < m;) {
    Ref<MatrixEvent> sum(static_cast<MatrixEvent*>(projected->objectAt(i)));
    const double x = sum->coordinate(0);
    for (++i; i < m; ++i) {
      const auto* next = static_cast<MatrixEvent*>(projected->objectAt(i));
      if (next->coordinate(0) != x) break;
      sum->setDoubleValue(sum->doubleValue() + next->doubleValue());
    }
    w->addEvent(sum.get());
  }
  w->sort();
  w->calcMaxWeight();
  w->calcMinWeight();
  w->calcMeanWeight();
  return w;
}

double Weight::bDSplineToAt(std::int64_t index, const MatrixEvent* p) {
  const std::uint8_t b =
      index >= 0 && index <= 7 ? spaceOfIndex(static_cast<std::int32_t>(index)) : 0;
  if (!myBDWeight || (myBDWeight->space() & b) == 0) {
    myBDWeight = nullptr;
    myBDWeight = bDWeightTo(index);
  }
  if (dimension() == 1 && mySpace == b) return cubeSplineAt(p);
  if (dimension() == 2 && spaceAt(index) && myBDWeight) return myBDWeight->cubeSplineAt(p);
  return 1;
}

double Weight::bDSplineAtToDeformation(const MatrixEvent* p, std::int64_t index, double d) {
  const double s = bDSplineToAt(index, p);
  // Without a boil-down weight there is no range to deform in.
  if (d == 0 || !myBDWeight || !p) return s;
  const Weight& bd = *myBDWeight;
  const double start = bd.startNorm();
  const double range = bd.range();
  const double x = p->doubleValueAtIndex(static_cast<std::int32_t>(bd.indexOfDimension(1)));
  const double lo = bd.minCoordinate(0);
  const double hi = bd.maxCoordinate(0);
  if (range > 0)
    return start + range * supported1DDeform((s - start) / range, d, lo, hi, bd.tolerance(), x);
  const double low = start + range;
  const double width = std::fabs(range);
  return low + width * supported1DDeform((s - low) / width, d, lo, hi, bd.tolerance(), x);
}

double Weight::bDSplineAtToLowNormHighNormToleranceInversionDeformation(
    const MatrixEvent* p, std::int64_t index, double lo, double hi, double t, bool inv, double d) {
  return withSettings(lo, hi, t, inv, [&] { return bDSplineAtToDeformation(p, index, d); });
}
