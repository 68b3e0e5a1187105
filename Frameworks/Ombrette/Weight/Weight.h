#pragma once
// The result of every analysis: a finite set of events of one parameter
// space, each with a value, normalised into [start, start + range] (a
// negative range inverts the weight) and evaluated anywhere in a one- or
// two-dimensional space by smooth steps between the events, returning to 1
// within the tolerance around them (other dimensions evaluate to 1).
//
// Invariants: every event has the weight's space and no two are equal; the
// range is never 0; lowNorm <= highNorm, both positive, at least 1e-5 apart.
// Callers send sort after filling a weight; evaluation reads the events in
// list order and never changes the weight, except for the cached boil-down
// weight and the normalisation that the temporary-settings operations set
// and restore exactly.
//
// A table of text parameters names the weight ("Name") and its creator
// ("Creator"); an optional parameter object travels with the modules
// (bundles) it needs, each listed in the table as "<principal class>" =
// "Module". Archive version 6; versions 5 and below are read.

#include <cstdint>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/String.h"

class StringConverter;

class Weight : public ns::Object, public SpaceProtocol {
  NS_CLASS(Weight)
 public:
  static constexpr double DefaultStart = 0.8;
  static constexpr double DefaultRange = 0.4;
  static constexpr double DefaultTolerance = 1e-5;
  // The smallest length of the normalisation interval, and what 0 becomes.
  static constexpr double MinimalStep = 1e-5;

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
  // Unarchives the parameter object from its data; an alert names the
  // missing modules when that fails.
  void adoptParameterObjectFrom(ns::Coder& coder, const ns::Data& data);

  // Events.
  std::uint64_t count() const { return myWeightEvents->count(); }
  MatrixEvent* eventAt(std::uint32_t i) const;
  double weightAt(std::uint32_t i) const;
  Weight* addWeightAtEHLDGC(double value, double e, double h, double l, double d, double g,
                            double c);
  // Refused unless the event's space contains the weight's; an event held
  // elsewhere too is cloned, else changed in place.
  Weight* addWeightAtEvent(double value, MatrixEvent* event);
  // Refused for a non-event, another space or an event equal to one held.
  Weight* addEvent(ns::Object* event);
  Weight* removeEvent(const ns::Object* event);
  Weight* sort();
  OrderedList& events() const { return *myWeightEvents; }

  double minWeight() const { return myMinWeight; }
  double maxWeight() const { return myMaxWeight; }
  double meanWeight() const { return myMeanWeight; }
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
  double startNorm() const { return myStartNorm; }
  double range() const { return myRange; }
  double tolerance() const { return myTolerance; }
  double lowNorm() const { return isInverted() ? myStartNorm + myRange : myStartNorm; }
  double highNorm() const { return isInverted() ? myStartNorm : myStartNorm + myRange; }
  bool isInverted() const { return myRange < 0; }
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

  // ---- evaluation (WeightEvaluation.cpp); P is an event of the weight's
  // space or projected to it.
  double splineAt(const MatrixEvent* p) const;
  double cubeSplineAt(const MatrixEvent* p) const;
  double twoDSplineAt(const MatrixEvent* p) const;
  double splineAtDeformation(const MatrixEvent* p, double d) const;
  double splineAtLowNormHighNormToleranceInversionDeformation(const MatrixEvent* p, double lo,
                                                              double hi, double t, bool inv,
                                                              double d);
  // The weight reduced to the dimension of an index (coordinates summed);
  // null when it has neither that dimension nor dimension 1 or 2.
  ns::Ref<Weight> bDWeightTo(std::int64_t index);
  double bDSplineToAt(std::int64_t index, const MatrixEvent* p);
  double bDSplineAtToDeformation(const MatrixEvent* p, std::int64_t index, double d);
  double bDSplineAtToLowNormHighNormToleranceInversionDeformation(const MatrixEvent* p,
                                                                  std::int64_t index, double lo,
                                                                  double hi, double t, bool inv,
                                                                  double d);
  double dCubeSplineAt(const MatrixEvent* p) const;
  double partialTwoDSplineAt(std::uint32_t k, const MatrixEvent* p) const;
  double partialOfSplineAt(std::uint32_t k, const MatrixEvent* p) const;
  double partialOfSplineDeformationAt(std::uint32_t k, const MatrixEvent* p, double d) const;
  double partialOfSplineAtLowNormHighNormToleranceInversionDeformation(
      std::uint32_t k, const MatrixEvent* p, double lo, double hi, double t, bool inv, double d);
  Weight* boilDownWeight() const { return myBDWeight.get(); }

 private:
  // The normalisation fields, saved and restored around temporary settings.
  struct Norms {
    double start;
    double range;
    double tolerance;
  };
  // Restores the noted norms here and in the boil-down weight.
  void restoreNorms(const Norms& n);
  Norms norms() const { return {myStartNorm, myRange, myTolerance}; }
  // Runs eval under temporary settings and restores the weight exactly.
  template <class Eval>
  double withSettings(double lo, double hi, double t, bool inv, Eval eval);
  void dropBoilDown() { myBDWeight = nullptr; }
  void recomputeStatistics();
  // The value s of the weight's own spline deformed with strength d at p.
  double deformedValue(double s, double d, const MatrixEvent* p) const;
  // The strength of a deformation d at p, and its partial by coordinate k.
  struct Strength {
    double s;
    double ds;
  };
  Strength strengthAt(const MatrixEvent* p, double d, std::uint32_t k) const;
  StringConverter& converter() const { return *myConverter; }
  // Coordinate bounds per position, cached until the events change (the
  // events are the weight's own: they change through the weight only).
  struct Bounds {
    double min;
    double max;
  };
  Bounds bounds(std::int32_t position) const;

  ns::Ref<ns::Dictionary> myParameterTable;
  ns::Ref<ns::Object> myParameterObject;
  ns::Ref<ns::Object> myParameterObjectBundles;
  ns::Ref<OrderedList> myWeightEvents;
  std::uint8_t mySpace = 0;
  ns::Ref<Weight> myBDWeight;
  double myMinWeight = 0;
  double myMaxWeight = 0;
  double myMeanWeight = 0;
  double myStartNorm = DefaultStart;
  double myRange = DefaultRange;
  double myTolerance = DefaultTolerance;
  ns::Ref<StringConverter> myConverter;
  mutable std::vector<Bounds> myBounds;
  mutable bool myBoundsValid = false;
  // The parameter object's data last written to an archive.
  mutable ns::Ref<ns::Data> myArchivedParameterObject;
};
