/*
 * Stores the points as one flat array, width() numbers per point, beside a parallel array of
 * values, and answers projection and distance queries on them. A cached query passes through
 * projectionFor or closestFor, which let calculateForEvent drop the results of another event and
 * then compute plain numbers once; the public methods wrap those numbers in matrices or events
 * when first asked. Inserting, replacing and removing points end in pointsChanged, which drops the
 * cache and derives the regularity again. The line queries are const and work on local copies, so
 * they leave the cache alone.
 */
#include "Frameworks/Gestura/Simplex.h"

#include <algorithm>
#include <cmath>

#include "Frameworks/Gestura/SimplexGeometry.h"
#include "Frameworks/Gestura/SpaceBindings.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;
namespace geometry = simplex_geometry;

NS_REGISTER_CLASS_WITH(Simplex, TqRefCountObject, 0, [](ns::Class& c) {
  using S = Simplex;
  bindSpaceProtocol<Simplex>(c);
  NS_OPERATION(c, "initWithSpace:andDimension:", &S::initWithSpaceAndDimension);
  NS_CLASS_OPERATION(c, "simplexOfLineIn:from:", &S::simplexOfLineInFrom);
  NS_OPERATION(c, "insertPoint:at:", &S::insertPointAt);
  NS_OPERATION(c, "addPoint:", &S::addPoint);
  NS_OPERATION(c, "replacePointAt:with:", &S::replacePointAtWith);
  NS_OPERATION(c, "removePointAt:", &S::removePointAt);
  NS_OPERATION(c, "pointAt:", &S::pointAt);
  NS_OPERATION(c, "face:", &S::face);
  NS_OPERATION(c, "setDoubleValue:ofPointAt:atIndex:", &S::setDoubleValueOfPointAtAtIndex);
  NS_OPERATION(c, "doubleValueOfPointAt:atIndex:", &S::doubleValueOfPointAtAtIndex);
  NS_OPERATION(c, "simplexDimension", &S::simplexDimension);
  NS_OPERATION(c, "rank", &S::rank);
  NS_OPERATION(c, "regularity", &S::regularity);
  NS_OPERATION(c, "setRegularity:", &S::setRegularity);
  NS_OPERATION(c, "neighborhood", &S::neighborhood);
  NS_OPERATION(c, "setNeighborhood:", &S::setNeighborhood);
  NS_OPERATION(c, "curMinimalPoint", &S::curMinimalPoint);
  NS_OPERATION(c, "setCurMinimalPoint:", &S::setCurMinimalPoint);
  NS_OPERATION(c, "calculateForEvent:", &S::calculateForEvent);
  NS_OPERATION(c, "orthoBaryCoordinatesOf:", &S::orthoBaryCoordinatesOf);
  NS_OPERATION(c, "simplexComponentOf:", &S::simplexComponentOf);
  NS_OPERATION(c, "orthogonalComponentOf:", &S::orthogonalComponentOf);
  NS_OPERATION(c, "contains:", &S::contains);
  NS_OPERATION(c, "minimalSimplexPointTo:", &S::minimalSimplexPointTo);
  NS_OPERATION(c, "isVeryNearTo:", &S::isVeryNearTo);
  NS_OPERATION(c, "cosineFactorOf:in:", &S::cosineFactorOfIn);
  NS_OPERATION(c, "minimalSimplexPointTo:in:", &S::minimalSimplexPointToIn);
  NS_OPERATION(c, "minimalSimplexParameterTo:in:", &S::minimalSimplexParameterToIn);
})

namespace {

constexpr std::uint8_t AllDimensions = 63;

// Runs over the length of a, so b must be at least as long.
double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (std::size_t j = 0; j < a.size(); ++j) s += a[j] * b[j];
  return s;
}

}  // namespace

// ---- creation

Simplex* Simplex::initWithSpaceAndDimension(std::uint8_t space, std::uint32_t k) {
  if (space > AllDimensions) return this;
  // The sum is formed in 64 bits and the largest k is singled out: it stands for -1, a simplex
  // without points, not for 2^32 points.
  const std::uint64_t count = k == 0xFFFFFFFFu ? 0 : MathMatrix::entryCountOf(1, k + 1ull);
  mySpace = space;
  const std::int32_t d = dimension();
  points_.assign(count * static_cast<std::uint64_t>(d), 0.0);
  values_.assign(count, 0.0);
  // Point i has its 1.0 at position min(i, d - 1). With d = 3 and k = 3 the points are (1,0,0),
  // (0,1,0), (0,0,1) and (0,0,1). The test d > 0 keeps the loop from writing into an empty array
  // when the space has no dimensions.
  for (std::uint64_t i = 0; d > 0 && i < count; ++i)
    points_[i * d + std::min<std::uint64_t>(i, d - 1)] = 1.0;
  myRegularity = k != 0xFFFFFFFFu && static_cast<std::uint32_t>(d) >= k;
  calculateForEvent(nullptr);
  return this;
}

Ref<Simplex> Simplex::simplexOfLineInFrom(const MatrixEvent* v, const MatrixEvent* x) {
  if (!v || !x || v->space() != x->space() || x->space() > AllDimensions) return nullptr;
  auto line = ns::make<Simplex>();
  line->mySpace = x->space();
  const std::vector<double> from = line->coordinatesOfEvent(*x);
  std::vector<double> to = line->coordinatesOfEvent(*v);
  bool moves = false;
  for (std::size_t j = 0; j < to.size(); ++j) {
    // The direction is tested before the start is added, since afterwards to[j] is an end
    // coordinate. With x = (1,2) and v = (3,0) the ends are (1,2) and (4,2) and moves is true; v =
    // (0,0) puts both ends on x and leaves it false.
    moves = moves || to[j] != 0;
    to[j] += from[j];
  }
  line->points_ = from;
  line->points_.insert(line->points_.end(), to.begin(), to.end());
  // Both ends carry the value of x; the value of v is not used.
  line->values_ = {x->doubleValue(), x->doubleValue()};
  line->myRegularity = moves;
  return line;
}

Ref<ns::Object> Simplex::copy() const {
  // Instantiating through the class object gives a copy of the receiver's own class. The point
  // arrays and plain results are duplicated, while the cached events and matrices are shared by
  // reference.
  auto s = ns::as<Simplex>(classObject().instantiate());
  s->mySpace = mySpace;
  s->myRegularity = myRegularity;
  s->myNeighborhood = myNeighborhood;
  s->points_ = points_;
  s->values_ = values_;
  s->curEvent = curEvent;
  s->curOrthoBaryCoord = curOrthoBaryCoord;
  s->curSimplexComponent = curSimplexComponent;
  s->curOrthoComponent = curOrthoComponent;
  s->curMinimalPoint_ = curMinimalPoint_;
  s->projection_ = projection_;
  s->closest_ = closest_;
  return s;
}

// ---- points

std::vector<double> Simplex::coordinatesOfEvent(const MatrixEvent& e) const {
  std::vector<double> x(static_cast<std::size_t>(width()));
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = e.coordinate(static_cast<std::uint32_t>(k));
  return x;
}

Ref<MatrixEvent> Simplex::eventOf(const double* coordinates, double value) const {
  auto e = MatrixEvent::newFromPointerWithSpace(coordinates, mySpace);
  e->setDoubleValue(value);
  return e;
}

void Simplex::pointsChanged() {
  // Passing none always clears the cache, whichever event it belonged to.
  calculateForEvent(nullptr);
  // Three points on one line have dimension 2 but rank 1, so the simplex is not regular; moving
  // one off the line makes the rank 2 and the flag true.
  myRegularity = simplexDimension() == rank();
}

Simplex* Simplex::insertPointAt(const MatrixEvent* e, std::int32_t i) {
  // i may equal pointCount(), which appends; addPoint relies on this.
  if (!isOfSpace(e) || i < 0 || i > pointCount()) return this;
  const std::vector<double> x = coordinatesOfEvent(*e);
  // A point's offset is i times the width: with three dimensions, i = 2 inserts before entry 6.
  // points_ and values_ must change together, because pointCount() is read from values_ alone.
  points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(i) * width(), x.begin(), x.end());
  values_.insert(values_.begin() + i, e->doubleValue());
  pointsChanged();
  return this;
}

Simplex* Simplex::addPoint(const MatrixEvent* e) { return insertPointAt(e, pointCount()); }

Simplex* Simplex::replacePointAtWith(std::int32_t i, const MatrixEvent* e) {
  if (!isOfSpace(e) || i < 0 || i >= pointCount()) return this;
  const std::vector<double> x = coordinatesOfEvent(*e);
  std::copy(x.begin(), x.end(), points_.begin() + static_cast<std::ptrdiff_t>(i) * width());
  values_[static_cast<std::size_t>(i)] = e->doubleValue();
  pointsChanged();
  return this;
}

Simplex* Simplex::removePointAt(std::int32_t i) {
  if (pointCount() < 2 || i < 0 || i >= pointCount()) return this;
  const auto at = points_.begin() + static_cast<std::ptrdiff_t>(i) * width();
  // The coordinates go before the value, and both before pointsChanged, which needs the two arrays
  // in step.
  points_.erase(at, at + width());
  values_.erase(values_.begin() + i);
  pointsChanged();
  return this;
}

Ref<MatrixEvent> Simplex::pointAt(std::int32_t i) const {
  if (i < 0 || i >= pointCount()) return nullptr;
  return eventOf(coordinatesOf(i), values_[static_cast<std::size_t>(i)]);
}

Ref<Simplex> Simplex::face(std::uint32_t i) const {
  // The count is tested first: an empty simplex has dimension -1, which as an unsigned number
  // would let every i pass.
  if (pointCount() < 2 || i > static_cast<std::uint32_t>(simplexDimension())) return nullptr;
  auto f = ns::as<Simplex>(copy());
  // The copy arrives with this simplex's cached results; removePointAt clears them there and finds
  // the face's own regularity.
  f->removePointAt(static_cast<std::int32_t>(i));
  return f;
}

Simplex* Simplex::setDoubleValueOfPointAtAtIndex(double v, std::int32_t point, std::int32_t index) {
  const std::int32_t k = dimensionOfIndex(index);
  if (point < 0 || point >= pointCount() || k < 0) return this;
  // The position k counts from 1, hence k - 1. With three dimensions, point 2 and k = 1 address
  // entry 6.
  points_[static_cast<std::size_t>(point * width() + k - 1)] = v;
  return this;
}

double Simplex::doubleValueOfPointAtAtIndex(std::int32_t point, std::int32_t index) const {
  const std::int32_t k = dimensionOfIndex(index);
  // A 0 can therefore mean a stored zero as well as a point or dimension that does not exist.
  if (point < 0 || point >= pointCount() || k < 0) return 0;
  return coordinatesOf(point)[k - 1];
}

std::int32_t Simplex::rank() const {
  return geometry::edgeRank(points_.data(), pointCount(), width());
}

Simplex* Simplex::setRegularity(bool regular) {
  // The cached results were computed under the old flag, so they are dropped when it flips. The
  // flag set here lasts until the next pointsChanged derives it from the rank.
  if (regular != myRegularity) calculateForEvent(nullptr);
  myRegularity = regular;
  return this;
}

Simplex* Simplex::setNeighborhood(double x) {
  // A neighbourhood of 0 would make the strict comparisons in contains and isVeryNearTo fail for
  // every event. A refused value leaves the previous one in place.
  if (x != 0 && std::isfinite(x)) myNeighborhood = std::fabs(x);
  return this;
}

Ref<MathMatrix> Simplex::curMinimalPoint() {
  // closest_ is optional twice over: the outer level says that a search was made, the inner one
  // that it had a result. The matrix is built only when both hold.
  if (!curMinimalPoint_ && closest_ && *closest_)
    curMinimalPoint_ = columnOf((*closest_)->bary, (*closest_)->distance);
  return curMinimalPoint_;
}

Simplex* Simplex::setCurMinimalPoint(MathMatrix* result) {
  curMinimalPoint_ = result;
  closest_.reset();
  // A column with one row per point also replaces the plain result, so isVeryNearTo then reads the
  // column's value as the distance. With any other row count closest_ stays empty and the next
  // closestFor searches again.
  if (result && result->rows() == static_cast<std::uint32_t>(pointCount())) {
    Closest c{std::vector<double>(static_cast<std::size_t>(pointCount())), result->doubleValue()};
    for (std::uint32_t i = 0; i < c.bary.size(); ++i) c.bary[i] = result->doubleValueAt(i);
    closest_ = std::optional<Closest>(std::move(c));
  }
  return this;
}

// ---- space

void Simplex::reshapeTo(std::uint8_t space) {
  // width() follows mySpace, so the old width must be read before the assignment and the new one
  // after it.
  const std::int32_t from = width();
  const std::uint8_t old = mySpace;
  mySpace = space;
  const std::int32_t to = width();
  std::vector<double> reshaped(static_cast<std::size_t>(pointCount() * to), 0.0);
  // a and b are the positions of the current dimension in the old and the new space, each
  // advancing only where its space has that dimension. Going from mask 3 to mask 6, the point
  // (5,7) becomes (7,0): dimension 0 is dropped, dimension 1 moves to the front and dimension 2
  // starts at 0.0.
  for (std::int32_t p = 0; p < pointCount(); ++p)
    for (std::int32_t index = 0, a = 0, b = 0; index < IndexCount; ++index) {
      const bool inOld = (old >> index & 1u) != 0, inNew = (space >> index & 1u) != 0;
      if (inOld && inNew) reshaped[p * to + b] = points_[p * from + a];
      a += inOld;
      b += inNew;
    }
  points_ = std::move(reshaped);
}

Simplex* Simplex::setSpaceAtTo(std::int64_t index, bool flag) {
  calculateForEvent(nullptr);
  if (index < 0 || index >= IndexCount) return this;
  const auto bit = static_cast<std::uint8_t>(1u << index);
  // With space 5, setting index 1 gives 7 and clearing index 0 gives 4. Clearing the last
  // dimension asks for space 0, which setSpaceTo refuses while there are points.
  return setSpaceTo(flag ? mySpace | bit : mySpace & static_cast<std::uint8_t>(~bit));
}

Simplex* Simplex::setSpaceTo(std::uint8_t space) {
  // The cache is cleared even when the space is then refused or already set.
  calculateForEvent(nullptr);
  // An event has at least one dimension, so points keep theirs.
  if (space > AllDimensions || space == mySpace || (space == 0 && pointCount() > 0)) return this;
  reshapeTo(space);
  return this;
}

// ---- geometry

bool Simplex::calculateForEvent(MatrixEvent* e) {
  // The comparison is by address. Holding the event in curEvent keeps that address from passing to
  // a new event while the results stand.
  if (e && e == curEvent.get()) return false;
  curEvent = e;
  curOrthoBaryCoord = nullptr;
  curSimplexComponent = nullptr;
  curOrthoComponent = nullptr;
  curMinimalPoint_ = nullptr;
  projection_.reset();
  closest_.reset();
  return true;
}

Ref<MathMatrix> Simplex::columnOf(const std::vector<double>& entries, double value) {
  auto m = ns::make<MathMatrix>();
  m->initRowsColsAndValueWithCoefficients(static_cast<std::int32_t>(entries.size()), 1, value,
                                          true);
  for (std::uint32_t i = 0; i < entries.size(); ++i) m->setDoubleValueAt(entries[i], i);
  m->setDoubleValue(value);
  return m;
}

// The pointer returned leads into the cache and holds only until the next reset, so callers use it
// at once.
const std::vector<double>* Simplex::projectionFor(MatrixEvent* x) {
  calculateForEvent(x);
  // A failure is stored as well, as an empty inner optional, so an event without a projection is
  // not computed again on the next call. isOfSpace stands first in the condition because it also
  // rejects a null x before it is dereferenced.
  if (!projection_) {
    std::vector<double> bary(static_cast<std::size_t>(pointCount()));
    const bool ok = isOfSpace(x) && myRegularity && pointCount() > 0 &&
                    geometry::projection(points_.data(), pointCount(), width(),
                                         coordinatesOfEvent(*x).data(), bary.data());
    projection_ = ok ? std::optional(std::move(bary)) : std::nullopt;
  }
  return *projection_ ? &**projection_ : nullptr;
}

const Simplex::Closest* Simplex::closestFor(MatrixEvent* x) {
  calculateForEvent(x);
  if (!closest_) {
    // Unlike the projection, the closest point needs no regular simplex; the flag is only handed
    // on to the search.
    if (!isOfSpace(x) || pointCount() == 0) {
      closest_ = std::optional<Closest>();
    } else {
      Closest c{std::vector<double>(static_cast<std::size_t>(pointCount())), 0};
      c.distance =
          geometry::closestPoint(points_.data(), pointCount(), width(),
                                 coordinatesOfEvent(*x).data(), myRegularity, c.bary.data());
      closest_ = std::optional(std::move(c));
    }
  }
  return *closest_ ? &**closest_ : nullptr;
}

Ref<MathMatrix> Simplex::orthoBaryCoordinatesOf(MatrixEvent* x) {
  // projectionFor must run before the cached column is tested, because it drops the column of
  // another event.
  const std::vector<double>* bary = projectionFor(x);
  if (!bary) return nullptr;
  if (!curOrthoBaryCoord) curOrthoBaryCoord = columnOf(*bary, 1.0);
  return curOrthoBaryCoord;
}

Ref<MatrixEvent> Simplex::simplexComponentOf(MatrixEvent* x) {
  const std::vector<double>* bary = projectionFor(x);
  if (!bary) return nullptr;
  if (!curSimplexComponent) {
    std::vector<double> y(static_cast<std::size_t>(width()));
    // The projected point is rebuilt from the vertices and their barycentric weights; the
    // resulting event gets the value 0.
    geometry::combination(points_.data(), pointCount(), width(), bary->data(), y.data());
    curSimplexComponent = eventOf(y.data(), 0);
  }
  return curSimplexComponent;
}

Ref<MatrixEvent> Simplex::orthogonalComponentOf(MatrixEvent* x) {
  const Ref<MatrixEvent> y = simplexComponentOf(x);
  if (!y) return nullptr;
  if (!curOrthoComponent) {
    // The difference x - y keeps the value of x. If (1,3) projects to (1,0), the orthogonal
    // component is (0,3).
    std::vector<double> d = coordinatesOfEvent(*x);
    for (std::size_t j = 0; j < d.size(); ++j) d[j] -= y->coordinate(static_cast<std::uint32_t>(j));
    curOrthoComponent = eventOf(d.data(), x->doubleValue());
  }
  return curOrthoComponent;
}

bool Simplex::contains(MatrixEvent* x) {
  const std::vector<double>* bary = projectionFor(x);
  // A negative weight means the projection falls outside: on a segment, weights (1.2, -0.2) lie
  // beyond the first vertex, so the answer is NO however near the line is.
  if (!bary || !std::all_of(bary->begin(), bary->end(), [](double l) { return l >= 0; }))
    return false;
  return orthogonalComponentOf(x)->norm() < myNeighborhood;
}

Ref<MathMatrix> Simplex::minimalSimplexPointTo(MatrixEvent* x) {
  // closestFor both fills the cache and tells whether there is a result; curMinimalPoint then
  // wraps it, or returns the matrix already there.
  return closestFor(x) ? curMinimalPoint() : nullptr;
}

bool Simplex::isVeryNearTo(MatrixEvent* x) {
  const Closest* c = closestFor(x);
  return c && c->distance < myNeighborhood;
}

// ---- lines

double Simplex::cosineFactorOfIn(const MatrixEvent* a, const MatrixEvent* v) const {
  if (!a || !v || a->space() != v->space()) return 0;
  double av = 0, vv = 0;
  for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(v->dimension()); ++k) {
    av += a->coordinate(k) * v->coordinate(k);
    vv += v->coordinate(k) * v->coordinate(k);
  }
  // Only the length of v is divided out, so the result is the multiple of v that a covers and may
  // exceed 1: a = (2,2) and v = (4,0) give 8 / 16 = 0.5.
  return vv == 0 ? 0 : av / vv;
}

Ref<MathMatrix> Simplex::minimalSimplexPointToIn(const MatrixEvent* x, const MatrixEvent* v) const {
  if (!isOfSpace(x) || !isOfSpace(v) || pointCount() == 0) return nullptr;
  const std::vector<double> dir = coordinatesOfEvent(*v);
  const double vv = dot(dir, dir);
  if (vv == 0) return nullptr;
  // Everything moved along v onto the plane through the origin orthogonal to v.
  auto flatten = [&](std::vector<double> p) {
    // Subtracts the part of p along dir. With dir = (0,2) and p = (3,5), vv is 4, c is 10 / 4 =
    // 2.5 and p becomes (3,0).
    const double c = dot(p, dir) / vv;
    for (std::size_t j = 0; j < p.size(); ++j) p[j] -= c * dir[j];
    return p;
  };
  const std::int32_t n = width();
  std::vector<double> moved(points_.size());
  for (std::int32_t i = 0; i < pointCount(); ++i) {
    const std::vector<double> p = flatten({coordinatesOf(i), coordinatesOf(i) + n});
    std::copy(p.begin(), p.end(), moved.begin() + i * n);
  }
  // The whole line x + t v shrinks to this one point, so its distance to the moved simplex is the
  // line's distance to the original.
  const std::vector<double> from = flatten(coordinatesOfEvent(*x));
  const std::int32_t m = pointCount();
  // myRegularity cannot be used here, since moving along v can merge vertices. With v = (0,1) the
  // points (0,0) and (0,4) both land on (0,0), so the dimension is 1 but the rank 0.
  const bool regular = m - 1 == geometry::edgeRank(moved.data(), m, n);
  std::vector<double> bary(static_cast<std::size_t>(m));
  const double d = geometry::closestPoint(moved.data(), m, n, from.data(), regular, bary.data());
  return columnOf(bary, d);
}

double Simplex::minimalSimplexParameterToIn(const MatrixEvent* x, const MatrixEvent* v) const {
  const Ref<MathMatrix> closest = minimalSimplexPointToIn(x, v);
  if (!closest) return 0;
  const std::vector<double> dir = coordinatesOfEvent(*v);
  const double vv = dot(dir, dir);
  // vv is not 0 here, because minimalSimplexPointToIn gives no result for a zero direction.
  const double c = dot(coordinatesOfEvent(*x), dir) / vv;
  double t = 0;
  for (std::int32_t i = 0; i < pointCount(); ++i) {
    const std::vector<double> p(coordinatesOf(i), coordinatesOf(i) + width());
    // Each vertex adds its weight times its own time along v, measured from x. For the single
    // point (3,6) with x = (0,0) and v = (0,2), t is 12 / 4 - 0 = 3, and the line passes (0,6),
    // the place nearest that point.
    t += closest->doubleValueAt(static_cast<std::uint32_t>(i)) * (dot(p, dir) / vv - c);
  }
  return t;
}

// ---- archive

void Simplex::encodeWithCoder(ns::Coder& coder) const {
  auto points = ns::make<MathMatrix>();
  points->setCoeffClass(&MatrixEvent::staticClass());
  // An empty simplex writes zero columns and no events; initWithCoder takes a matrix without an
  // entry array only when its column count is 0.
  if (pointCount() == 0) {
    points->setColumns(0);
  } else {
    points->initRowsColsAndValueWithCoefficients(1, pointCount(), 0, false);
    MathMatrix::Entries entries;
    for (std::int32_t i = 0; i < pointCount(); ++i) entries.push_back(pointAt(i));
    points->setCoefficients(std::move(entries));
  }
  coder.encodeObject(points.get());
  const auto space = static_cast<std::int8_t>(mySpace);
  const std::int8_t regular = myRegularity ? 1 : 0;
  coder.encodeValues("ccd", &space, &regular, &myNeighborhood);
  // The five objects and their order belong to the archive format: initWithCoder reads exactly
  // five after the "ccd" values.
  const std::initializer_list<const ns::Object*> cache = {
      curEvent.get(), curOrthoBaryCoord.get(), curSimplexComponent.get(), curOrthoComponent.get(),
      curMinimalPoint_.get()};
  for (const ns::Object* o : cache) coder.encodeConditionalObject(o);
}

Ref<ns::Object> Simplex::initWithCoder(ns::Coder& coder) {
  auto refuse = [](const std::string& why) {
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "simplex: " + why);
  };
  if (coder.versionForClassName("Simplex") > 0) refuse("a version above 0");
  Ref<MathMatrix> points = coder.decodeObjectOf<MathMatrix>();
  std::int8_t space = 0, regular = 0;
  coder.decodeValues("ccd", &space, &regular, &myNeighborhood);
  // The objects are read and discarded to move the coder past them; skipping this would leave
  // whatever is decoded next out of step.
  for (int i = 0; i < 5; ++i) coder.decodeObject();  // the cache of another session
  // The byte travels signed, so a stored -1 becomes 255 and fails the range test. mySpace must be
  // set before the loop below, where isOfSpace and coordinatesOfEvent depend on it.
  mySpace = static_cast<std::uint8_t>(space);
  if (mySpace > AllDimensions) refuse("a space above 63");
  if (!std::isfinite(myNeighborhood)) refuse("a neighbourhood that is not finite");
  if (!points || points->rows() != 1) refuse("the points are not one row");
  const std::uint32_t count = points->hasEntryArray() ? points->columns() : 0;
  if (!points->hasEntryArray() && points->columns() != 0) refuse("the points are no events");
  // The regularity is taken from the archive, not derived from the rank, so a flag set through
  // setRegularity survives.
  myRegularity = regular != 0;
  points_.clear();
  values_.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* e = ns::as<MatrixEvent>(points->matrixAt(i));
    // A null entry or an object of another class fails here too, as isOfSpace answers NO for a
    // null event.
    if (!isOfSpace(e)) refuse("a point that is no event of its space");
    const std::vector<double> x = coordinatesOfEvent(*e);
    points_.insert(points_.end(), x.begin(), x.end());
    values_.push_back(e->doubleValue());
  }
  return Ref<ns::Object>(this);
}
