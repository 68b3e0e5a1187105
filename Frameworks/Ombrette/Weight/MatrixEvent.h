#pragma once
// The event of the system: a point of a parameter space with a value. It is
// a column matrix with one scalar entry per active dimension, in the order of
// the dimension numbers; the matrix value is the event's value (its weight),
// not a coordinate. A coordinate of an index outside the space reads 0. An
// event whose space became empty keeps one row.
//
// Events order by space number first, then by their coordinates in
// dimension order; values and satellites take no part in the order.
// Satellites are events attached to this one (the notes behind an onset).
//
// The coordinates are kept as plain values inside the event until an entry
// object is first asked for (entries, matrixAt, arithmetic, archiving);
// from then on the entry objects hold them, as in any matrix. Weights hold
// millions of events, and most are never seen as matrices.

#include <vector>

#include "Frameworks/Ombrette/Matrix/MathMatrix.h"
#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"

class MatrixEvent : public MathMatrix, public SpaceProtocol {
  NS_CLASS(MatrixEvent)
 public:
  // Value 0, one coordinate 0.0, space 1 (E), no satellites.
  MatrixEvent();
  MatrixEvent* initWithSpace(std::uint8_t space);
  // Every coordinate set to x; the value stays 0.
  MatrixEvent* initWithSpaceAndValue(std::uint8_t space, double x);
  // Coordinate k from values[k] for k below the dimension count.
  MatrixEvent* initFromPointerWithSpace(const double* values, std::uint8_t space);
  static ns::Ref<MatrixEvent> newFromPointerWithSpace(const double* values, std::uint8_t space);
  // The value x; sizes and flag are not used (rows follow the space).
  MathMatrix* initRowsColsAndValueWithCoefficients(std::int32_t rows, std::int32_t cols, double x,
                                                   bool withCoefficients) override;
  MathMatrix* initIdentityMatrixOfWidth(std::int32_t) override { return this; }
  MathMatrix* initElementaryMatrixWithRowsColsAndValueAtRowCol(std::int32_t, std::int32_t, double,
                                                               std::int32_t,
                                                               std::int32_t) override {
    return this;
  }

  // The space; the setters keep the coordinates in step: a dimension
  // switched on gets the coordinate 0.0 at its place, one switched off loses
  // its row. setSpaceTo ignores the empty space.
  MatrixEvent* setSpaceAtTo(std::int64_t index, bool flag) override;
  MatrixEvent* setSpaceTo(std::uint8_t space) override;
  std::uint8_t space() const override { return mySpace; }

  // Coordinates by dimension index; nothing happens outside the space.
  double doubleValueAtIndex(std::int32_t index) const;
  void setDoubleValueAtIndex(double v, std::int32_t index);
  // The 1-based row of a dimension index, -1 when absent.
  std::int32_t rowAt(std::int32_t index) const { return dimensionOfIndex(index); }
  // The coordinate at a dimension position (0 = first active dimension), fast.
  double coordinate(std::uint32_t k) const {
    if (const double* kept = deferredValues()) return k < heldCount() ? kept[k] : 0;
    const MathMatrix* e = storedAt(k);
    return e ? e->doubleValue() : 0;
  }
  // How many coordinates the event holds (its entry count).
  std::uint32_t coordinateCount() const { return static_cast<std::uint32_t>(heldCount()); }

  ns::Array* satellites() const { return mySatellites.get(); }
  void setSatellites(ns::Array* satellites) { mySatellites = satellites; }
  // The coordinates in dimension order.
  std::vector<double> makePointer() const;
  // The sum of the squared coordinates.
  double norm() const { return stripEuclideanValue(); }

  // Geometry that changes the receiver. shiftBy adds coordinates and values
  // of an event of the same space; transformBy takes the product m times
  // the receiver when it can be calculated.
  void shiftBy(const ns::Object* e);
  void scaleBy(float factor);
  void transformBy(const ns::Object* m);
  void transformByAndShiftBy(const ns::Object* m, const ns::Object* e);

  // Geometry that answers a new clone, or nothing.
  ns::Ref<MatrixEvent> projectTo(std::uint8_t space) const;   // space within the receiver's
  ns::Ref<MatrixEvent> injectInto(std::uint8_t space) const;  // receiver's space within space
  ns::Ref<MatrixEvent> parajectTo(std::uint8_t space) const;  // any space
  // Coordinate i plus coordinate j, when both indices are in the space.
  ns::Ref<MatrixEvent> alterateAt(std::int32_t i, std::int32_t j) const;
  // Onset plus duration, pitch plus G, loudness plus C, where both are present.
  ns::Ref<MatrixEvent> alterate() const;
  // The two-column matrix of the receiver and the receiver shifted by e.
  ns::Ref<MathMatrix> simplexOfLineIn(const MatrixEvent* e) const;

  ns::Ref<MathMatrix> clone() const override;
  void setToEmptyCopyOfMatrix(const ns::Object* m) override;
  // An event: its matrix, space and satellites. A one-column matrix: its
  // value and its entries as coordinates; dimensions beyond its rows go off.
  void setToMatrix(const ns::Object* m) override;
  void setToCopyOfMatrix(const ns::Object* m) override;
  // Rows follow the space only.
  bool insertRowAt(const MathMatrix*, std::int64_t) override { return false; }
  bool removeRowAt(std::int64_t) override { return true; }

  ns::Class& XresultClass() const override;
  ns::Ref<MathMatrix> XproductWith(const MathMatrix* m) const override;
  ns::Ref<MathMatrix> XpowerOfExponent(std::int32_t n) const override;
  ns::Ref<MathMatrix> XtaylorOfExponent(std::int32_t) const override { return nullptr; }
  ns::Ref<MathMatrix> Xadjoint() const override { return nullptr; }
  ns::Ref<MathMatrix> Xinverse() const override { return nullptr; }
  ns::Ref<MathMatrix> XaffineDifference() const override { return nullptr; }
  ns::Ref<MathMatrix> XquadraticForm() const override { return nullptr; }

  bool isEqual(const ns::Object* other) const override;
  std::size_t hash() const override;
  bool largerThan(const ns::Object* other) const override;
  bool largerEqualThan(const ns::Object* other) const override;
  bool smallerThan(const ns::Object* other) const override { return !largerEqualThan(other); }
  bool smallerEqualThan(const ns::Object* other) const override { return !largerThan(other); }

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  int orderTier() const override { return 1; }
  int compareWithinTier(const MathMatrix& m) const override;
  void assignCopyOf(const MathMatrix& src) override;

 private:
  // Takes a one-column matrix's value and entries (shared or cloned) as coordinates.
  void takeCoordinatesOf(const MathMatrix& m, bool cloned);
  // The first differing coordinate decides; answers -1, 0 or 1 (1 also for
  // an incomparable pair).
  int compareCoordinates(const MatrixEvent& e) const;
  bool isEventOfReceiverClass(const ns::Object* o) const { return isKindOfReceiverClass(o); }

  // The coordinate at a position, kept or in its entry; nothing outside.
  void setCoordinate(std::uint32_t k, double v);
  // Inserts 0.0 before the 0-based position, or removes the coordinate
  // there, as the row operations of a column would.
  void insertKeptCoordinate(std::uint32_t position);
  void removeKeptCoordinate(std::uint32_t position);

  std::uint8_t mySpace = 1;
  ns::Ref<ns::Array> mySatellites;
  // The coordinates while no entry object was made (see above).
  double kept_[IndexCount] = {};
};
