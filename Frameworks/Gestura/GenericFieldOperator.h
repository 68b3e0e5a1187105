#pragma once
// A daughter score that performs her events by integrating her field: the
// flow line through an event is followed (usually backwards) until it meets
// her initial set; the performance known there, minus the time it took,
// is the event's performance. Coordinates no simplex covers keep the
// mother's. A performed event's value is its status: 0 when performed, else
// the largest exit code met (FieldIntegration.h), and performing files such
// events in the aborted kernel.
//
// Performing the kernel shows the progress panel and stops at Ctrl+period,
// Esc or Cancel, between events and within one; a stopped run leaves the
// score not calculated with empty kernels (the table keeps what finished).
//
// Archive (class version 3): the splitter's items, the performance table
// (pruned to the kernel's events when it holds more than three times the
// performance kernel), the aborted kernel, the tolerances and mesh as
// "dddd", the budgets and statistics as "IIIII", the guess switches as
// "cc"; versions 0 to 2 are read.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Frameworks/Gestura/FieldIntegration.h"
#include "Frameworks/Gestura/GenericSplitter.h"

// A short row of numbers by value: a step's solution, error and time, or a
// point reached with its exit code. By name an array of numbers.
struct NumberRow {
  std::array<double, 2 * field_integration::MaxDimension + 1> values{};
  std::int32_t count = 0;
  void push(double x) { values[static_cast<std::size_t>(count++)] = x; }
};
ns::Ref<ns::Object> box(const NumberRow& row);

// The element indices of a flat initial set in the order they are searched.
struct ElementOrder {
  std::vector<std::int32_t> indices;
};
ns::Ref<ns::Object> box(const ElementOrder& order);

class GenericFieldOperator : public GenericSplitter {
  NS_CLASS(GenericFieldOperator)
 public:
  using Code = field_integration::Code;

  GenericFieldOperator();

  // The splitter's daughters, each given the default initial set.
  static ns::Class* applyTo(ns::Class& cls, ns::Object* dialog, LocalGestura* score);
  // Its own inspector layout, which shows the field settings too.
  static const char* inspectorNibFile() { return "GenericFieldOperatorInspector.nib"; }

  // Settings. Tolerances, epsilon and mesh are stored as absolute values;
  // values that are not finite are refused, and so is a mesh of 0. A
  // change invalidates, except for the guess switches.
  GenericFieldOperator* setAbsIntegrationError(double x);
  double absIntegrationError() const { return myAbsIntegrationError; }
  GenericFieldOperator* setRelIntegrationError(double x);
  double relIntegrationError() const { return myRelIntegrationError; }
  GenericFieldOperator* setMachepsilon(double x);
  double machEpsilon() const { return myMachineEpsilon; }
  GenericFieldOperator* setCmax(std::uint32_t n);
  std::uint32_t Cmax() const { return myCmax; }
  GenericFieldOperator* setLimit(std::uint32_t n);
  std::uint32_t limit() const { return myLimit; }
  GenericFieldOperator* setMesh(double x);
  double mesh() const { return myMesh; }
  GenericFieldOperator* setDoBackwardTimeGuess(bool flag);
  bool doBackwardTimeGuess() const { return myDoBackwardTimeGuess; }
  GenericFieldOperator* setDoForwardTimeGuess(bool flag);
  bool doForwardTimeGuess() const { return myDoForwardTimeGuess; }

  // Statistics since the last validate or invalidate.
  OrderedList* abortedKernel() const { return myAbortedKernel.get(); }
  std::uint32_t hashHits() const { return myHashHits; }
  std::uint32_t calcCount() const { return myCalcCount; }
  std::uint32_t hitPointCalls() const { return myHitPointCalls; }

  // The top of the hierarchy.
  std::uint8_t space() const override { return hierarchyTop(); }

  // The field at the coordinates y of an event of the space.
  PerformanceField performanceFieldPointerAtOn(PerformanceField y, std::uint8_t space);
  // One Fehlberg step from y (y' the field there): the fifth-order solution
  // at t + h, the error estimate, t + h.
  NumberRow rKF_IntegrateWithErrorAndTime(std::int32_t n, double t, double h, PerformanceField y,
                                          std::uint8_t space, PerformanceField yp);
  // The point reached from x over the span, then the exit code.
  NumberRow integrateFieldFromAt(MatrixEvent* x, double span);
  // The walk time at which the field's Euler walk from x, with steps whose
  // largest change is d, passes closest to the simplex.
  double guessTimeFromToWith(MatrixEvent* x, Simplex* s, double d);
  // p with each coordinate the cubic Hermite interpolant through (tp, p)
  // and (tq, q) with slopes vp and vq, s after tp.
  ns::Ref<MatrixEvent> splineFromToAt(MatrixEvent* p, MatrixEvent* vp, double tp, MatrixEvent* q,
                                      MatrixEvent* vq, double tq, double s);

  // Hit-point records: [point, (squared distance, code) with the time as
  // value]; none when the spaces do not nest.
  ns::Ref<ns::Array> hitPointFromEventOnSimplex(MatrixEvent* x, Simplex* s);
  ns::Ref<ns::Array> hitPointFromEventProjectionClosureOnSimplexAtTimeIterations(
      MatrixEvent* x, MatrixEvent* xq, MatrixEvent* xc, Simplex* s, double t0, std::uint32_t limit);

  // Performance on one element of the flat initial set: at a default wall
  // assembled from the interior of its space, else the hit point itself.
  ns::Ref<MatrixEvent> calcInitPerfOfEventAtInitialSet(MatrixEvent* h, InitialSet* element);
  ns::Ref<MatrixEvent> calcInitPerfOfEventAtCustomInitialSet(MatrixEvent* h, InitialSet* element);
  // Whether a coordinate of x still to be performed lies in the space and
  // the calculation direction.
  bool successCheckAt(MatrixEvent* x, std::uint8_t space, PerformanceField status) const;
  virtual ElementOrder orderForInitialSetAndEvent(InitialSet* flat, MatrixEvent* x);
  ns::Ref<MatrixEvent> initialSetPerformanceOfEventAndInitialSet(MatrixEvent* e,
                                                                 InitialSet* s) override;
  // A copy of the event for a score without a mother.
  ns::Ref<MatrixEvent> performanceOfEventAndInitialSet(MatrixEvent* e, InitialSet* s);
  double calcEventComponentAt(std::int32_t d, MatrixEvent* e) override;

  void doPerform() override;
  void invalidate() override;
  void validate() override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  void assignCopyOf(const LocalGestura& source) override;

 private:
  // A trial of the search, or its answer.
  struct HitPoint {
    ns::Ref<MatrixEvent> point;
    double distance = 0;  // squared, to the simplex
    std::int32_t code = Code::Reached;
    double time = 0;
  };
  struct Interrupted {};

  GenericFieldOperator* setSetting(double& field, double x);
  field_integration::Settings settings() const;
  field_integration::Result integrate(const MatrixEvent& x, double span);
  std::optional<HitPoint> hitPoint(MatrixEvent* x, Simplex& s);
  std::optional<HitPoint> trialSearch(MatrixEvent* x, MatrixEvent* xq, MatrixEvent* xc, Simplex& s,
                                      double t0, std::uint32_t limit);
  static ns::Ref<ns::Array> recordOf(const std::optional<HitPoint>& h);
  // The performance of an event over the flat form of the set.
  ns::Ref<MatrixEvent> perform(MatrixEvent* x, InitialSet* s);
  InitialSet* flatFormOf(InitialSet* s);
  ns::Ref<MatrixEvent> motherPerformanceOf(MatrixEvent* e);
  // Within a run (of this operator or of a daughter asking her), a stop
  // asked for, looked at every few milliseconds, ends the event under way.
  static void pollWithinEvent();
  // The frame intervals' extent over the dimensions of a space.
  double frameExtentIn(std::uint8_t space) const;

  double myAbsIntegrationError = 1e-5;
  double myRelIntegrationError = 1e-9;
  double myMachineEpsilon = 2e-15;
  std::uint32_t myCmax = 1000;
  std::uint32_t myLimit = 1000;
  ns::Ref<OrderedList> myAbortedKernel;
  std::uint32_t myHashHits = 0;
  std::uint32_t myCalcCount = 0;
  std::uint32_t myHitPointCalls = 0;
  double myMesh = 0.01;
  bool myDoBackwardTimeGuess = true;  // doBackwardTimeGuess
  bool myDoForwardTimeGuess = true;   // doForwardTimeGuess
  ns::Weak<InitialSet> curInitialSet;
  ns::Ref<InitialSet> curFlatInitialSet;
};
