#pragma once
// The result of every analysis: a finite set of events of one parameter
// space, each with a value, normalised into [start, start + range] (a
// negative range inverts the weight) and evaluated anywhere in a one- or
// two-dimensional space by smooth steps between the events, returning to 1
// within the tolerance around them (other dimensions evaluate to 1).
//
// Invariants: every event has the weight's space and no two are equal; the
// range is never 0; lowNorm <= highNorm, both positive, at least 1e-5 apart.
// Callers send sort after filling a weight. Evaluation is const: it reads
// contiguous copies of the events in list order (remade when they change)
// and takes temporary settings as a value; the boil-down weight is made
// only when asked for (bDWeightTo, prepareBoilDownTo).
//
// A table of text parameters names the weight ("Name") and its creator
// ("Creator"); an optional parameter object travels with the modules
// (bundles) it needs, each listed in the table as "<principal class>" =
// "Module". Archive version 6; versions 5 and below are read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Frameworks/Ombrette/Weight/WeightNorms.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/String.h"

class EventOrder;
class EventTable;
class StringConverter;

class Weight : public ns::Object, public SpaceProtocol {
  NS_CLASS(Weight)
 public:
  static constexpr double DefaultStart = WeightNorms::DefaultStart;
  static constexpr double DefaultRange = WeightNorms::DefaultRange;
  static constexpr double DefaultTolerance = WeightNorms::DefaultTolerance;
  static constexpr double MinimalStep = WeightNorms::MinimalStep;
  // Raised by a read that cannot take the weight whole (an older layout, a
  // parameter object whose modules are missing); its reason is the message
  // that the interface shows under ReadAlertTitle.
  static constexpr const char* ReadException = "WeightReadException";
  static constexpr const char* ReadAlertTitle = "Read Weight";

  Weight();
  ~Weight() override;

  // SpaceProtocol on the weight's own space; events are not touched.
  Weight* setSpaceAtTo(std::int64_t index, bool flag) override;
  Weight* setSpaceTo(std::uint8_t space) override;
  std::uint8_t space() const override { return mySpace; }

  // RefCounting.
  Weight* ref() {
    retain();
    return this;
  }
  void deRef() { release(); }
  void nxrelease() { release(); }
  static const char* inspectorNibFile() { return "WeightInspector.nib"; }

  // "Name" and "Creator".
  void setNameString(const char* name) { setParameterToStringValue("Name", name); }
  const char* nameString() const { return stringValueOfParameter("Name"); }
  ns::Ref<ns::String> name() const { return ns::String::tqStringWithCString(nameString()); }
  void setOmbretteName(const char* name) { setParameterToStringValue("Creator", name); }
  const char* ombretteName() const { return stringValueOfParameter("Creator"); }

  // Text parameters; null keys or values are ignored, absent keys read as
  // an empty text converts (0, 0.0, false).
  void setParameterToStringValue(const char* key, const char* value);
  void setParameterToIntValue(const char* key, std::int32_t v);
  void setParameterToDoubleValue(const char* key, double v);
  void setParameterToBoolValue(const char* key, bool v);
  // "{a, b, ..., }" of a MathMatrix's elements or a cell matrix's cells.
  void setParameterToMatrix(const char* key, ns::Object* matrix);
  const char* stringValueOfParameter(const char* key) const;
  std::int32_t intValueOfParameter(const char* key) const;
  double doubleValueOfParameter(const char* key) const;
  bool boolValueOfParameter(const char* key) const;
  // Writes a stored matrix text back into the matrix (its own size decides).
  void getParameterForMatrix(const char* key, ns::Object* matrix) const;
  void removeParameter(const char* key);
  void makeParametersUnique() {}
  // Appends the table as sorted lines, separated by "\n".
  void writeParametersToString(ns::String* text) const;
  const ns::Dictionary& parameterTable() const { return *myParameterTable; }

  // The parameter object and the modules it needs (an array or ordered list
  // of bundles, or one bundle).
  void setParameterObjectRequiredBundles(ns::Object* object, ns::Object* bundles);
  void removeParameterObject();
  ns::Object* parameterObject() const { return myParameterObject.get(); }
  // Counts the "Module" parameters whose module is not loaded and appends
  // their names, separated by ", ", to the buffer when one is given.
  std::int32_t needsBundles(std::string* buffer) const;
  void writeParameterObject(ns::Coder& coder) const;
  void readParameterObject(ns::Coder& coder, std::int64_t version);
  void oldReadParameterObject(ns::Coder& coder);
  // Unarchives the parameter object from its data; a failure raises
  // ReadException naming the missing modules.
  void adoptParameterObjectFrom(ns::Coder& coder, const ns::Data& data);

  // Events. An event taken for writing (eventAt of a weight that is not
  // const) may change: every cache of its weights is dropped.
  std::uint64_t count() const { return myWeightEvents->count() + myPending.size(); }
  MatrixEvent* eventAt(std::uint32_t i);
  const MatrixEvent* eventAt(std::uint32_t i) const;
  double weightAt(std::uint32_t i) const;
  Weight* addWeightAtEHLDGC(double value, double e, double h, double l, double d, double g,
                            double c);
  // Refused unless the event's space contains the weight's; an event held
  // elsewhere too is cloned, else changed in place.
  Weight* addWeightAtEvent(double value, MatrixEvent* event);
  // For events handed out for writing: the mean is settled first, and every
  // cache of every weight holding them is dropped.
  void eventsMayChange();
  // Refused for a non-event, another space or an event equal to one held.
  // O(log n) amortised: equal events are found by hash, and an insertion
  // into a sorted list waits until the events are next read.
  Weight* addEvent(ns::Object* event);
  Weight* removeEvent(const ns::Object* event);
  Weight* sort();
  const OrderedList& events() const;

  double minWeight() const { return myMinWeight; }
  double maxWeight() const { return myMaxWeight; }
  double meanWeight() const;
  double calcMinWeight();
  double calcMaxWeight();
  double calcMeanWeight();
  double normWeightAt(std::uint32_t i) const;
  double meanNormalizedWeight() const;
  // Smallest / largest coordinate at a position (0 = first dimension); 0 when empty.
  double minCoordinate(std::int32_t position) const;
  double maxCoordinate(std::int32_t position) const;
  double originAt(std::int32_t position) const { return minCoordinate(position); }
  double endAt(std::int32_t position) const { return maxCoordinate(position); }

  // Normalisation. Each setter passes the change on to the boil-down weight.
  double startNorm() const { return myNorms.start; }
  double range() const { return myNorms.range; }
  double tolerance() const { return myNorms.tolerance; }
  double lowNorm() const { return myNorms.lowNorm(); }
  double highNorm() const { return myNorms.highNorm(); }
  bool isInverted() const { return myNorms.isInverted(); }
  Weight* setStartNorm(double x);
  Weight* setRange(double x);
  Weight* setLowNorm(double x);
  Weight* setHighNorm(double x);
  Weight* setTolerance(double x);
  void invert();
  Weight* setInversion(bool inverted);

  ns::Ref<ns::Object> copy() const override;
  ns::Ref<Weight> copyWeight() const;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

  // ---- evaluation (WeightEvaluation.cpp): const functions of the events, a
  // point and the settings. P is an event of the weight's space or projected
  // to it; a missing P answers 1 (values) or 0 (partials).
  double splineAt(const MatrixEvent* p) const;
  double cubeSplineAt(const MatrixEvent* p) const;
  double twoDSplineAt(const MatrixEvent* p) const;
  double splineAtDeformation(const MatrixEvent* p, double d) const;
  double splineAtLowNormHighNormToleranceInversionDeformation(const MatrixEvent* p, double lo,
                                                              double hi, double t, bool inv,
                                                              double d) const;
  // The weight reduced to the dimension of an index (coordinates summed);
  // null when it has neither that dimension nor dimension 1 or 2. Sorts the
  // weight first.
  ns::Ref<Weight> bDWeightTo(std::int64_t index);
  // Makes and keeps the boil-down weight to an index unless the one kept
  // has that dimension. The boil-down values use it; without it they reduce
  // the weight anew at every call.
  void prepareBoilDownTo(std::int64_t index);
  double bDSplineToAt(std::int64_t index, const MatrixEvent* p) const;
  double bDSplineAtToDeformation(const MatrixEvent* p, std::int64_t index, double d) const;
  double bDSplineAtToLowNormHighNormToleranceInversionDeformation(const MatrixEvent* p,
                                                                  std::int64_t index, double lo,
                                                                  double hi, double t, bool inv,
                                                                  double d) const;
  double dCubeSplineAt(const MatrixEvent* p) const;
  double partialTwoDSplineAt(std::uint32_t k, const MatrixEvent* p) const;
  double partialOfSplineAt(std::uint32_t k, const MatrixEvent* p) const;
  double partialOfSplineDeformationAt(std::uint32_t k, const MatrixEvent* p, double d) const;
  double partialOfSplineAtLowNormHighNormToleranceInversionDeformation(std::uint32_t k,
                                                                       const MatrixEvent* p,
                                                                       double lo, double hi,
                                                                       double t, bool inv,
                                                                       double d) const;
  Weight* boilDownWeight() const { return myBDWeight.get(); }

  // What the evaluation reads of a point: its first and second coordinate
  // by position (the interpolation), and the coordinates of the weight's
  // first and second dimension by index (the deformation). For a point of
  // the weight's own space both pairs are the same.
  struct Point {
    double x, y;
    double d1, d2;
  };
  Point pointOf(const MatrixEvent& p) const;
  // An event whose space contains the weight's, read as if projected to it.
  Point projectionOf(const MatrixEvent& p) const;
  const WeightNorms& norms() const { return myNorms; }
  // The value deformed with strength d (0: none) under the settings n.
  double valueAt(const Point& p, const WeightNorms& n, double d) const;
  // Its partial by coordinate number k (any k for a one-dimensional weight).
  double partialAt(std::uint32_t k, const Point& p, const WeightNorms& n, double d) const;
  // The deformed value of the boil-down to an index (a one-dimensional
  // weight: p.x and p.d1 are the point's coordinate in that dimension).
  double boilDownValueAt(std::int64_t index, const Point& p, const WeightNorms& n, double d) const;

 private:
  void dropBoilDown() { myBDWeight = nullptr; }
  void recomputeStatistics();
  // Merges the events added to the sorted list since the last read and
  // brings a postponed mean up to date.
  void settle() const;
  // The merge by the coordinates read once (false: not all are plain
  // events), or by the events' own comparisons.
  bool mergeByCoordinates() const;
  void mergeByComparisons() const;
  // A postponed mean, and the event table, from the numbers an order read.
  void takeFrom(const EventOrder& order) const;
  void takeMeanFrom(const EventOrder& order) const;
  double meanOfEvents() const;
  struct Caches;
  Caches& caches() const;
  // Drops what was made of the events after a change of this weight's list.
  void forgetEvents() const;
  bool holdsEqual(const MatrixEvent& e) const;
  const EventTable& table() const;
  // pointOf for an evaluation with deformation d.
  Point at(const MatrixEvent& p, double d) const;
  // The kept boil-down weight when it has the dimension of bit b.
  const Weight* keptBoilDown(std::uint8_t b) const;
  ns::Ref<Weight> boilDownTo(std::int64_t index) const;
  StringConverter& converter() const { return *myConverter; }

  ns::Ref<ns::Dictionary> myParameterTable;
  ns::Ref<ns::Object> myParameterObject;
  ns::Ref<ns::Object> myParameterObjectBundles;
  ns::Ref<OrderedList> myWeightEvents;
  std::uint8_t mySpace = 0;
  ns::Ref<Weight> myBDWeight;
  std::uint64_t myBDVersion = 0;
  double myMinWeight = 0;
  double myMaxWeight = 0;
  mutable double myMeanWeight = 0;
  WeightNorms myNorms;
  ns::Ref<StringConverter> myConverter;
  // The parameter object's data last written to an archive.
  mutable ns::Ref<ns::Data> myArchivedParameterObject;

  // Adding to a sorted list inserts at the event's place; that is postponed
  // and done for all added events at once when the events are next read, so
  // building costs O(log n) per event. The mean likewise.
  mutable std::vector<ns::Ref<MatrixEvent>> myPending;
  mutable bool myMeanPending = false;
  // Copies share their events: a change handed out through one weight
  // counts up this number, and every cache made at another count is stale.
  std::shared_ptr<std::uint64_t> myEventsVersion;
  mutable std::unique_ptr<Caches> myCaches;
};
