// Evaluation of a weight by splines: smooth steps between the normalised
// event values, the tolerance margins, deformation, temporary settings,
// boil-down and the partial derivatives. Everything reads the weight's
// event table and the settings it is given, and changes nothing.

#include <cmath>
#include <limits>
#include <optional>

#include "Frameworks/Ombrette/Weight/EventTable.h"
#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Frameworks/Ombrette/Weight/Weight.h"

using ns::Ref;

namespace {

std::uint8_t bitOf(std::int64_t index) {
  return index >= 0 && index <= 7 ? spaceOfIndex(static_cast<std::int32_t>(index)) : 0;
}

// Normalised values: start + (value - min) * range / (max - min), or start
// when all values are equal.
struct Scale {
  double start;
  double range;
  double min;
  double spread;
  double operator()(double value) const {
    return spread == 0 ? start : start + (value - min) * range / spread;
  }
};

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
  EventScan(const EventTable& t, const Scale& scale) : t_(t), scale_(scale) {}

  std::int64_t count() const { return t_.count(); }
  double c0(std::int64_t i) const { return t_.c0(i); }
  double c1(std::int64_t i) const { return t_.c1(i); }
  double v(std::int64_t i) const { return scale_(t_.value(i)); }
  std::int64_t firstNotBelow(double x) const { return t_.firstNotBelow(x); }

  Slope between(std::int64_t k, double y) const {
    const double a = c1(k);
    const double b = c1(k + 1);
    return {cube(a, v(k), b, v(k + 1), y), Dcube(a, v(k), b, v(k + 1), y)};
  }

  // The column [s, e] at height y, scanned from its top.
  Slope fromTop(const EventTable::Column& c, double y) const {
    const std::int64_t s = c.first;
    const std::int64_t e = c.last;
    const std::int64_t k = t_.sorted()
                               ? s + t_.atMost(c, y) - 1
                               : t_.down(s, e + 1, [&](std::int64_t i) { return c1(i) > y; });
    if (k == e) return {v(e), 0};
    if (k < s) return {v(s), 0};
    return between(k, y);
  }

  // The column [s, e] at height y, scanned from its bottom.
  Slope fromBottom(const EventTable::Column& c, double y) const {
    const std::int64_t s = c.first;
    const std::int64_t e = c.last;
    const std::int64_t k = t_.sorted()
                               ? s + t_.atMost(c, y)
                               : t_.up(s, e + 1, [&](std::int64_t i) { return c1(i) <= y; });
    if (k == s) return {v(s), 0};
    if (k > e) return {v(e), 0};
    return between(k - 1, y);
  }

  Interior interior(double x, double y) const {
    const EventTable::Around around = t_.around(x);
    t_.prefetchAtMost(around.left, y);
    t_.prefetchAtMost(around.right, y);
    const std::int64_t h = around.last;
    if (h < 0) {
      const Slope c = fromBottom(around.right, y);
      return {c.value, 0, c.derivative};
    }
    if (h == count() - 1) {
      const Slope c = fromTop(around.left, y);
      return {c.value, 0, c.derivative};
    }
    // Read ahead of the columns' searches, so that the reads overlap.
    const double a = c0(h);
    const double b = c0(h + 1);
    const Slope l = fromTop(around.left, y);
    const Slope r = fromBottom(around.right, y);
    return {cube(a, l.value, b, r.value, x), Dcube(a, l.value, b, r.value, x),
            cube(a, l.derivative, b, r.derivative, x)};
  }

 private:
  const EventTable& t_;
  Scale scale_;
};

// The one-dimensional spline through the events, 1 beyond the tolerance
// margins, with piece the cube function or its derivative and outside what
// it answers where the weight has no influence.
double oneDSpline(const EventScan& scan, double tolerance, double x, double outside,
                  double (*piece)(double, double, double, double, double)) {
  const std::int64_t n = scan.count();
  // A weight without events has no influence.
  if (n == 0) return outside;
  const double a = scan.c0(0);
  const double b = scan.c0(n - 1);
  if (a - tolerance >= x || x >= b + tolerance) return outside;
  if (x <= a) return piece(a - tolerance, 1, a, scan.v(0), x);
  if (x >= b) return piece(b, scan.v(n - 1), b + tolerance, 1, x);
  const std::int64_t f = scan.firstNotBelow(x);
  // Only an undefined coordinate (of the point or of the first event) leaves
  // no event below x.
  if (f == 0) return std::numeric_limits<double>::quiet_NaN();
  return piece(scan.c0(f - 1), scan.v(f - 1), scan.c0(f), scan.v(f), x);
}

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

// Where a point lies against a two-dimensional weight: its margins in x and
// y; nothing when the weight is empty or the point lies beyond the
// tolerance, where the weight has no influence.
struct TwoDFrame {
  Margin sx, sy;
};

std::optional<TwoDFrame> twoDFrame(const EventTable& t, double tol, double x, double y) {
  const std::int64_t n = t.count();
  if (n == 0) return std::nullopt;
  const double xmin = t.c0(0);
  const double xmax = t.c0(n - 1);
  const double ymin = t.minAt(1);
  const double ymax = t.maxAt(1);
  if (y >= ymax + tol || y <= ymin - tol || x <= xmin - tol || x >= xmax + tol) return std::nullopt;
  return TwoDFrame{margin(xmin, xmax, tol, x), margin(ymin, ymax, tol, y)};
}

double twoDSpline(const EventTable& t, const Scale& scale, double tol, double x, double y) {
  const auto f = twoDFrame(t, tol, x, y);
  if (!f) return 1;
  const double r = EventScan(t, scale).interior(x, y).value;
  if (f->sx.inside && f->sy.inside) return r;
  return 1 + (r - 1) * f->sx.factor * f->sy.factor;
}

double twoDPartial(const EventTable& t, const Scale& scale, double tol, std::uint32_t k, double x,
                   double y) {
  if (k != 1 && k != 2) return 0;
  const auto f = twoDFrame(t, tol, x, y);
  if (!f) return 0;
  const Margin& along = k == 1 ? f->sx : f->sy;
  const Margin& other = k == 1 ? f->sy : f->sx;
  const Interior in = EventScan(t, scale).interior(x, y);
  // Beyond the events along k the interior value is flat in k: only the
  // margin factor moves (of 1 + (r - 1) sx sy).
  if (!along.inside) return (in.value - 1) * along.derivative * other.factor;
  // A single column has no slope in x.
  return (k == 1 ? in.dx : in.dy) * other.factor;
}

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

// The strength of a deformation d at p: d over the events' coordinate range
// of each dimension, fading just outside; and its partial by coordinate k.
struct Strength {
  double s;
  double ds;
};

Strength strengthAt(const EventTable& t, int dimension, double tol, double d,
                    const Weight::Point& p, std::uint32_t k) {
  const double lo1 = t.minAt(0);
  const double hi1 = t.maxAt(0);
  const double s1 = tol1Dsupport(d, lo1, hi1, tol, p.d1);
  if (dimension == 1) return {s1, dTol1Dsupport(d, lo1, hi1, tol, p.d1)};
  const double lo2 = t.minAt(1);
  const double hi2 = t.maxAt(1);
  const double s2 = tol1Dsupport(d, lo2, hi2, tol, p.d2);
  const double ds = k == 1   ? dTol1Dsupport(d, lo1, hi1, tol, p.d1) * s2
                    : k == 2 ? s1 * dTol1Dsupport(d, lo2, hi2, tol, p.d2)
                             : 0;
  return {s1 * s2, ds};
}

}  // namespace

// ---- the evaluation everything comes down to

Weight::Point Weight::pointOf(const MatrixEvent& p) const {
  return {p.coordinate(0), p.coordinate(1),
          p.doubleValueAtIndex(static_cast<std::int32_t>(indexOfDimension(1))),
          p.doubleValueAtIndex(static_cast<std::int32_t>(indexOfDimension(2)))};
}

Weight::Point Weight::at(const MatrixEvent& p, double d) const {
  // Only a deformation reads the coordinates by dimension index.
  return d == 0 ? Point{p.coordinate(0), p.coordinate(1), 0, 0} : pointOf(p);
}

Weight::Point Weight::projectionOf(const MatrixEvent& p) const {
  const double x = p.doubleValueAtIndex(static_cast<std::int32_t>(indexOfDimension(1)));
  const double y = p.doubleValueAtIndex(static_cast<std::int32_t>(indexOfDimension(2)));
  return {x, y, x, y};
}

namespace {
Scale scaleOf(const Weight& w, const WeightNorms& n) {
  return {n.start, n.range, w.minWeight(), w.maxWeight() - w.minWeight()};
}
}  // namespace

double Weight::valueAt(const Point& p, const WeightNorms& n, double d) const {
  const int dim = dimension();
  if (dim != 1 && dim != 2) return 1;
  const EventTable& t = table();
  const Scale scale = scaleOf(*this, n);
  const double s = dim == 1 ? oneDSpline(EventScan(t, scale), n.tolerance, p.x, 1, cube)
                            : twoDSpline(t, scale, n.tolerance, p.x, p.y);
  if (d == 0) return s;
  const double low = n.lowNorm();
  const double width = std::fabs(n.range);
  return low + width * deform((s - low) / width, strengthAt(t, dim, n.tolerance, d, p, 0).s);
}

double Weight::partialAt(std::uint32_t k, const Point& p, const WeightNorms& n, double d) const {
  const int dim = dimension();
  if (dim != 1 && dim != 2) return 0;
  const EventTable& t = table();
  const Scale scale = scaleOf(*this, n);
  const double slope = dim == 1 ? oneDSpline(EventScan(t, scale), n.tolerance, p.x, 0, Dcube)
                                : twoDPartial(t, scale, n.tolerance, k, p.x, p.y);
  if (d == 0) return slope;
  // The deformed value is low + width * deform(u, s) with u the undeformed
  // value in units of the interval and s the strength, both moving with k.
  const double low = n.lowNorm();
  const double width = std::fabs(n.range);
  const double u = (valueAt(p, n, 0) - low) / width;
  const Strength s = strengthAt(t, dim, n.tolerance, d, p, k);
  return derDeform(u, s.s) * slope + width * dDeformByStrength(u, s.s) * s.ds;
}

double Weight::boilDownValueAt(std::int64_t index, const Point& p, const WeightNorms& n,
                               double d) const {
  const std::uint8_t b = bitOf(index);
  if (dimension() == 1 && mySpace == b) return valueAt(p, n, d);
  if (dimension() != 2 || !spaceAt(index)) return 1;
  if (const Weight* kept = keptBoilDown(b)) return kept->valueAt(p, n, d);
  const Ref<Weight> made = boilDownTo(index);
  return made ? made->valueAt(p, n, d) : 1;
}

// ---- values

double Weight::splineAt(const MatrixEvent* p) const {
  return p ? valueAt(at(*p, 0), myNorms, 0) : 1;
}

double Weight::cubeSplineAt(const MatrixEvent* p) const {
  if (!p) return 1;
  return oneDSpline(EventScan(table(), scaleOf(*this, myNorms)), myNorms.tolerance,
                    p->coordinate(0), 1, cube);
}

double Weight::twoDSplineAt(const MatrixEvent* p) const {
  if (!p) return 1;
  return twoDSpline(table(), scaleOf(*this, myNorms), myNorms.tolerance, p->coordinate(0),
                    p->coordinate(1));
}

double Weight::splineAtDeformation(const MatrixEvent* p, double d) const {
  return p ? valueAt(at(*p, d), myNorms, d) : 1;
}

double Weight::splineAtLowNormHighNormToleranceInversionDeformation(const MatrixEvent* p, double lo,
                                                                    double hi, double t, bool inv,
                                                                    double d) const {
  return p ? valueAt(at(*p, d), myNorms.with(lo, hi, t, inv), d) : 1;
}

// ---- partials

double Weight::dCubeSplineAt(const MatrixEvent* p) const {
  if (!p) return 0;
  return oneDSpline(EventScan(table(), scaleOf(*this, myNorms)), myNorms.tolerance,
                    p->coordinate(0), 0, Dcube);
}

double Weight::partialTwoDSplineAt(std::uint32_t k, const MatrixEvent* p) const {
  if (!p) return 0;
  return twoDPartial(table(), scaleOf(*this, myNorms), myNorms.tolerance, k, p->coordinate(0),
                     p->coordinate(1));
}

double Weight::partialOfSplineAt(std::uint32_t k, const MatrixEvent* p) const {
  return p ? partialAt(k, at(*p, 0), myNorms, 0) : 0;
}

double Weight::partialOfSplineDeformationAt(std::uint32_t k, const MatrixEvent* p, double d) const {
  return p ? partialAt(k, at(*p, d), myNorms, d) : 0;
}

double Weight::partialOfSplineAtLowNormHighNormToleranceInversionDeformation(std::uint32_t k,
                                                                             const MatrixEvent* p,
                                                                             double lo, double hi,
                                                                             double t, bool inv,
                                                                             double d) const {
  return p ? partialAt(k, at(*p, d), myNorms.with(lo, hi, t, inv), d) : 0;
}

// ---- boil-down

Ref<Weight> Weight::bDWeightTo(std::int64_t index) {
  sort();
  return boilDownTo(index);
}

Ref<Weight> Weight::boilDownTo(std::int64_t index) const {
  const std::uint8_t b = bitOf(index);
  if ((mySpace & b) == 0) return nullptr;
  if (dimension() == 1) return copyWeight();
  if (dimension() != 2) return nullptr;
  // The events in order, without sorting the weight itself.
  const OrderedList* events = &this->events();
  Ref<OrderedList> sorted;
  if (!events->isSorted()) {
    sorted = events->sortedCopy();
    sorted->sort();
    events = sorted.get();
  }
  auto w = ns::make<Weight>();
  w->setOmbretteName(ombretteName());
  w->setNameString(nameString());
  w->setSpaceTo(b);
  w->setStartNorm(myNorms.start);
  w->setRange(myNorms.range);
  w->setTolerance(myNorms.tolerance);
  auto projected = ns::make<OrderedList>();
  for (std::uint64_t i = 0; i < events->count(); ++i)
    projected->addObject(static_cast<MatrixEvent*>(events->objectAt(i))->projectTo(b).get());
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

void Weight::prepareBoilDownTo(std::int64_t index) {
  if (keptBoilDown(bitOf(index))) return;
  myBDWeight = nullptr;
  myBDWeight = bDWeightTo(index);
  myBDVersion = *myEventsVersion;
}

const Weight* Weight::keptBoilDown(std::uint8_t b) const {
  if (!myBDWeight || (myBDWeight->space() & b) == 0 || myBDVersion != *myEventsVersion)
    return nullptr;
  return myBDWeight.get();
}

namespace {
// The boil-down reads the first coordinate of the point, and its
// coordinate in the dimension of the index for the deformation.
Weight::Point boilDownPoint(const MatrixEvent& p, std::int64_t index) {
  return {p.coordinate(0), 0, p.doubleValueAtIndex(static_cast<std::int32_t>(index)), 0};
}
}  // namespace

double Weight::bDSplineToAt(std::int64_t index, const MatrixEvent* p) const {
  return p ? boilDownValueAt(index, boilDownPoint(*p, index), myNorms, 0) : 1;
}

double Weight::bDSplineAtToDeformation(const MatrixEvent* p, std::int64_t index, double d) const {
  return p ? boilDownValueAt(index, boilDownPoint(*p, index), myNorms, d) : 1;
}

double Weight::bDSplineAtToLowNormHighNormToleranceInversionDeformation(const MatrixEvent* p,
                                                                        std::int64_t index,
                                                                        double lo, double hi,
                                                                        double t, bool inv,
                                                                        double d) const {
  return p ? boilDownValueAt(index, boilDownPoint(*p, index), myNorms.with(lo, hi, t, inv), d) : 1;
}
