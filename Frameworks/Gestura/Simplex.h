#pragma once
// An ordered set of points of one parameter space taken as the vertices of
// a simplex: the element of initial sets. It answers how near an event comes
// (squared distance and barycentric coordinates of the closest point),
// whether it lies within the neighbourhood, and where a straight line passes
// closest. The simplex keeps its own copy of every point (coordinates and
// value) as plain numbers; the points matrix of events exists in the archive.
//
// The results for one event are kept until the simplex is asked about
// another event object or changes: the cache is keyed by the identity of the
// event, which it holds. An event changed in place after a query gives the
// old answers. Queries with an event of another space answer none, NO or 0.
//
// Archive (class version 0): the points matrix (one row of events), the
// space, regularity and neighbourhood as "ccd", and the five cached objects
// conditionally, which reading drops.

#include <cstdint>
#include <optional>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Frameworks/TQFoundation/TqRefCountObject.h"

class Simplex : public TqRefCountObject, public SpaceProtocol {
  NS_CLASS(Simplex)
 public:
  static constexpr double DefaultNeighborhood = 1e-6;

  // Space 0, no points, not regular, neighbourhood 1e-6.
  Simplex() = default;
  // k + 1 unit vectors of the space's dimensions (points past the space's
  // dimension count repeat its last one); regular when the space has at
  // least k dimensions. k = 0xFFFFFFFF (-1) makes no points.
  Simplex* initWithSpaceAndDimension(std::uint8_t space, std::uint32_t k);
  // The segment from x to x + v in x's space, regular unless v is zero;
  // none when the spaces differ.
  static ns::Ref<Simplex> simplexOfLineInFrom(const MatrixEvent* v, const MatrixEvent* x);
  // The points copied; the copy starts with the same cached results.
  ns::Ref<ns::Object> copy() const override;

  // Points. Each change except setDoubleValueOfPointAtAtIndex clears the
  // cache and recomputes the regularity (k equals the rank). Events of
  // another class or space and indices out of range change nothing.
  Simplex* insertPointAt(const MatrixEvent* e, std::int32_t i);
  Simplex* addPoint(const MatrixEvent* e);
  Simplex* replacePointAtWith(std::int32_t i, const MatrixEvent* e);
  // Ignored while the simplex has fewer than two points.
  Simplex* removePointAt(std::int32_t i);
  // A new copy of point i; none past the end.
  ns::Ref<MatrixEvent> pointAt(std::int32_t i) const;
  // The simplex without point i; none for fewer than two points or i > k.
  ns::Ref<Simplex> face(std::uint32_t i) const;
  Simplex* setDoubleValueOfPointAtAtIndex(double v, std::int32_t point, std::int32_t index);
  double doubleValueOfPointAtAtIndex(std::int32_t point, std::int32_t index) const;
  // k: the number of points minus one.
  std::int32_t simplexDimension() const { return pointCount() - 1; }
  // The number of independent edges p_i - p_0 (relative to the longest).
  std::int32_t rank() const;
  bool regularity() const { return myRegularity; }
  Simplex* setRegularity(bool regular);
  double neighborhood() const { return myNeighborhood; }
  // Stores |x|; 0 and values that are not finite are refused.
  Simplex* setNeighborhood(double x);
  ns::Ref<MathMatrix> curMinimalPoint();
  // Replaces the cached closest point of the current event.
  Simplex* setCurMinimalPoint(MathMatrix* result);

  // Geometry; the answers are the cached objects.
  // NO when e is the cached event; otherwise the cache now belongs to e
  // (none forgets it).
  bool calculateForEvent(MatrixEvent* e);
  // Barycentric coordinates of the orthogonal projection onto the affine
  // hull; none unless the simplex is regular with independent edges.
  ns::Ref<MathMatrix> orthoBaryCoordinatesOf(MatrixEvent* x);
  ns::Ref<MatrixEvent> simplexComponentOf(MatrixEvent* x);
  ns::Ref<MatrixEvent> orthogonalComponentOf(MatrixEvent* x);
  // The projection lies in the simplex and the event within the
  // neighbourhood of the affine hull.
  bool contains(MatrixEvent* x);
  // A column of the closest point's barycentric coordinates whose value is
  // its squared distance; none without points.
  ns::Ref<MathMatrix> minimalSimplexPointTo(MatrixEvent* x);
  // The squared distance lies below the neighbourhood.
  bool isVeryNearTo(MatrixEvent* x);

  // Lines. (a . v) / (v . v); 0 when v is zero or the spaces differ.
  double cosineFactorOfIn(const MatrixEvent* a, const MatrixEvent* v) const;
  // The closest approach of the line x + t v: the closest point of the
  // simplex moved along v onto the plane through the origin orthogonal to v;
  // its value is the squared distance between line and simplex. Not cached;
  // none for a zero direction.
  ns::Ref<MathMatrix> minimalSimplexPointToIn(const MatrixEvent* x, const MatrixEvent* v) const;
  // The time t at which x + t v passes the closest point; 0 for a zero direction.
  double minimalSimplexParameterToIn(const MatrixEvent* x, const MatrixEvent* v) const;

  // The space. The setters pass the change to every point (a new
  // coordinate is 0.0) and clear the cache; spaces above 63 are refused.
  Simplex* setSpaceAtTo(std::int64_t index, bool flag) override;
  Simplex* setSpaceTo(std::uint8_t space) override;
  std::uint8_t space() const override { return mySpace; }

  // Plain access for the performance scores: the points' coordinates in
  // position order, point after point.
  std::int32_t pointCount() const { return static_cast<std::int32_t>(values_.size()); }
  const double* coordinatesOf(std::int32_t i) const { return points_.data() + i * width(); }

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  struct Closest {
    std::vector<double> bary;
    double distance = 0;
  };
  std::int32_t width() const { return dimension(); }
  bool isOfSpace(const MatrixEvent* e) const { return e && e->space() == mySpace; }
  std::vector<double> coordinatesOfEvent(const MatrixEvent& e) const;
  ns::Ref<MatrixEvent> eventOf(const double* coordinates, double value) const;
  // After a change of points: the cache cleared and the regularity recomputed.
  void pointsChanged();
  void reshapeTo(std::uint8_t space);
  // The cached plain results for x, computed when missing; none when x is not
  // of the simplex's space (or, for the projection, the simplex is not regular).
  const std::vector<double>* projectionFor(MatrixEvent* x);
  const Closest* closestFor(MatrixEvent* x);
  static ns::Ref<MathMatrix> columnOf(const std::vector<double>& entries, double value);

  std::uint8_t mySpace = 0;
  bool myRegularity = false;
  double myNeighborhood = DefaultNeighborhood;
  std::vector<double> points_;  // point after point, each in position order
  std::vector<double> values_;  // the points' values
  ns::Ref<MatrixEvent> curEvent;
  ns::Ref<MathMatrix> curOrthoBaryCoord;
  ns::Ref<MatrixEvent> curSimplexComponent;
  ns::Ref<MatrixEvent> curOrthoComponent;
  ns::Ref<MathMatrix> curMinimalPoint_;
  // The plain results behind the cached objects, for curEvent.
  std::optional<std::optional<std::vector<double>>> projection_;
  std::optional<std::optional<Closest>> closest_;
};
