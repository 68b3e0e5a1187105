#pragma once
// One node of a performance stemma. The root holds the note events of a
// score as its kernel; each daughter, made by an operator, shares her
// mother's kernel events (or those inside her frame) and changes how they
// are performed. A node computes through its chain of mothers the field at
// an event (one factor per active dimension, 1.0 at a root, transformed by
// each operator on the way down) and the performed event (the root's own
// coordinates, or what a field operator integrates from its initial set).
//
// A score owns its daughters, kernels, table of performed events and
// initial set; it holds its mother weakly: when the mother goes first, the
// daughter performs as a root. Every change of a score's data invalidates
// the score and its subtree (forgetting the remembered field there);
// performing recomputes only invalidated scores. The stemma is a tree: a
// score is never its own mother, ancestor or descendant.
//
// Archive (class version 3): name, mother (whole), daughters, instrument,
// initial set, kernel, performance kernel (empty unless calculated), the 64
// hierarchy flags, the six frame intervals, the calculated flag. Versions 0
// to 2 are read; subclasses write their items after these.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Frameworks/Gestura/LGInitialSet.h"
#include "Frameworks/Gestura/PerformanceValues.h"
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "Frameworks/TQFoundation/StringConverter.h"

class LocalGestura : public TqRefCountObject {
  NS_CLASS(LocalGestura)
 public:
  // Named "Mother LG", no mother or daughters, the default hierarchy, the
  // frame all (0, 0), empty kernels, not calculated, depth 0.
  LocalGestura();
  ~LocalGestura() override;

  // Creation and copying.
  LocalGestura* initWithLGFrame(const Frame& frame);
  // With the basis segments of the space (within E H L) as initial set,
  // the frame extended to them.
  LocalGestura* initWithLGFrameAndBPInitialSetWithBasisSpace(const Frame& frame,
                                                             std::uint8_t space);
  // The same mother and daughters, a copy of the initial set (unowned, then
  // owned by the copy), new kernel lists of the same events, the table's
  // entries; no remembered field.
  ns::Ref<ns::Object> copy() const override;

  // Naming.
  LocalGestura* setNameString(const char* name);
  const char* nameString() const { return myName->UTF8String(); }
  ns::Ref<ns::String> name() const;
  StringConverter* getNameString() const { return myName.get(); }
  virtual const char* operatorString();
  // The operator class of the score ("operator"); none for a plain score.
  virtual ns::Class* scoreOperator() const { return nullptr; }
  virtual void setOperatorIndex(std::int32_t) {}
  virtual std::int32_t operatorIndex() const { return 0; }
  // The inspector layout of the class; by name an instance answers its class's.
  static const char* inspectorNibFile() { return "LGInspector.nib"; }

  // The stemma.
  // Refused while a mother is alive, for an object that is no score, and
  // for the score itself or one of its descendants.
  LocalGestura* setMother(ns::Object* mother);
  LocalGestura* mother() const { return myMother.get(); }
  std::int32_t daughterCount() const { return static_cast<std::int32_t>(myDaughters->count()); }
  LocalGestura* daughterAt(std::int32_t i) const;
  // A new daughter of the operator class (a score class) on this frame and
  // kernel; none for another class.
  LocalGestura* makeDaughterWithOperator(ns::Class* op);
  // A copy of the score becomes its only daughter, holding the former ones.
  LocalGestura* mutateWithOperator(ns::Object* unused);
  // Removes a daughter, who forgets her mother; none when it is no daughter.
  ns::Ref<LocalGestura> abandonDaughter(LocalGestura* daughter);
  LocalGestura* killDaughter(LocalGestura* daughter);
  LocalGestura* setInstrument(ns::Object* instrument);
  ns::Object* instrument() const { return myInstrument.get(); }

  // Kernel and frame. Dimensions above 5 are ignored by the setters; the
  // getters answer 0 or none there.
  // A mutable array or ordered list of events; other objects are refused.
  virtual LocalGestura* setKernel(ns::Object* list);
  OrderedList* kernel() const { return myKernel.get(); }
  OrderedList* performanceKernel() const { return myPerformanceKernel.get(); }
  virtual LocalGestura* setFrameAt(const FrameInterval& interval, std::int32_t i);
  const FrameInterval* frameAt(std::int32_t i) const;
  const Frame& frame() const { return myFrame; }
  LocalGestura* setFrameOriginAt(double x, std::int32_t i);
  LocalGestura* setFrameEndAt(double x, std::int32_t i);
  double frameOriginAt(std::int32_t i) const;
  double frameEndAt(std::int32_t i) const;
  // Edge 0 is the origin, 1 the end.
  LocalGestura* setEdgeOfFrameAtTo(std::int32_t edge, std::int32_t i, double x);
  double edgeOfFrameAt(std::int32_t edge, std::int32_t i) const;
  // Every coordinate lies in its half-open interval; NO without dimensions.
  bool frameContains(const MatrixEvent* e) const;
  // By an initial set, simplex, mutable array or event; invalidates.
  LocalGestura* extendFrameTo(ns::Object* o);
  LocalGestura* extendFrameToInitialSet(InitialSet* s);
  LocalGestura* extendFrameToSimplex(Simplex* s);
  LocalGestura* extendFrameToKernel(ns::Object* list);
  // The largest coordinate stays inside: the end moves just above it.
  LocalGestura* extendFrameToEvent(const MatrixEvent* e);
  LocalGestura* resetFrameToKernel(ns::Object* list);

  // The initial set: kept restricted to the frame; one owned elsewhere is
  // copied first.
  LocalGestura* setInitialSet(ns::Object* set);
  LGInitialSet* initialSet() const { return myInitialSet.get(); }
  // A simplex set held by the last element of the initial set.
  bool containsDefaultInitialSet(InitialSet* s) const;

  // The hierarchy. Indices above 63 read 0 and change nothing.
  LocalGestura* setHierarchy(const Hierarchy& flags);
  const Hierarchy& hierarchy() const { return myHierarchy; }
  LocalGestura* setHierarchyAtTo(std::int32_t i, bool flag);
  bool hierarchyAt(std::int32_t i) const;
  // The largest flagged space; 255 when none is flagged.
  std::uint8_t hierarchyTop() const;
  bool hierarchyTopAt(std::int32_t d) const;
  // The intersection of the flagged spaces holding a (0 when none does).
  std::uint8_t hierarchyClosureOfSpace(std::uint8_t a) const;
  // The union of the flagged strict subspaces of a.
  std::uint8_t hierarchyInteriorOfSpace(std::uint8_t a) const;
  std::uint8_t fundamentOfSpace(std::uint8_t a) const;
  bool hasReducibleSpace(std::uint8_t a) const;
  bool isFundamentalSpace(std::uint8_t a) const;
  bool isDecomposableSpace(std::uint8_t a) const;
  static Hierarchy defaultHierarchy();

  // The field. The remembered event is held; asking again about the same
  // event object answers the remembered field.
  LocalGestura* setPerformanceDepth(std::int32_t depth);
  std::int32_t performanceDepth() const { return myPerformanceDepth; }
  // NO for the remembered event; otherwise remembers e (none forgets).
  bool calculateForEvent(MatrixEvent* e);
  PerformanceField performanceFieldPointerAt(MatrixEvent* e);
  // The hook that reshapes the mother's field v at e; the same field here.
  virtual PerformanceField calcPerformanceFieldAt(PerformanceField v, MatrixEvent* e);
  ns::Ref<MatrixEvent> performanceFieldAt(MatrixEvent* e);
  // The field component of dimension d; 1.0 where e lacks it.
  double calcFieldComponentAt(std::int32_t d, MatrixEvent* e);

  // Performed events: the coordinates performed, the value 0 (performed).
  ns::Ref<MatrixEvent> performedEventAt(MatrixEvent* e);
  virtual double calcEventComponentAt(std::int32_t d, MatrixEvent* e);
  virtual ns::Ref<MatrixEvent> initialSetPerformanceOfEventAndInitialSet(MatrixEvent* e,
                                                                         InitialSet* s);
  // Events outside the kernel are stored as copies.
  LocalGestura* insertKeyEventAndPerformance(MatrixEvent* e, MatrixEvent* r);
  std::int32_t hashTableSize() const { return static_cast<std::int32_t>(table_.size()); }

  // Performing.
  virtual void invalidate();
  virtual void validate();
  bool isCalculated() const { return isCalculated_; }
  virtual void doPerform();
  // The leaves k levels down (all for a negative k), in daughter order.
  ns::Ref<ns::Array> collectLeavesAt(std::int32_t k);
  ns::Ref<ns::Array> collectLeaves() { return collectLeavesAt(myPerformanceDepth); }
  // Performs the leaves in order; a leaf left not calculated (its run was
  // stopped) ends the list there.
  ns::Ref<ns::Array> makePerformedLGList();

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  using PerformanceTable = std::unordered_map<ns::Ref<MatrixEvent>, ns::Ref<MatrixEvent>,
                                              ns::ObjectHash, ns::ObjectEqual>;
  PerformanceTable& performanceTable() { return table_; }
  const PerformanceTable& performanceTable() const { return table_; }
  void setCalculated(bool calculated) { isCalculated_ = calculated; }
  // Copies the fields of source into the fresh copy; subclasses extend it.
  virtual void assignCopyOf(const LocalGestura& source);
  // Replaces the kernel by the events of list that keep passes, the first
  // of equal ones, sorted; answers false (nothing done) for another object.
  bool replaceKernel(ns::Object* list, const std::function<bool(const MatrixEvent&)>& keeps);
  // Whether an event equal to e is a kernel event.
  bool kernelHolds(const MatrixEvent* e) const;
  FrameInterval& intervalAt(std::int32_t i) { return myFrame[static_cast<std::size_t>(i)]; }
  // The elements of a mutable array or ordered list; none for another object.
  static const std::vector<ns::Ref<ns::Object>>* eventListItems(const ns::Object* list);

 private:
  static const ns::Array& daughtersOf(const LocalGestura& score);
  // Whether s lies in the subtree below the receiver (the receiver included).
  bool holdsInSubtree(const LocalGestura* s) const;
  // Sets one edge (0 origin, 1 end) of a valid dimension; whether it changed.
  bool changeEdge(std::int32_t edge, std::int32_t i, double x);
  void forgetMother(LocalGestura& daughter);
  void readLists(ns::Coder& coder, std::int64_t version);

  ns::Ref<StringConverter> myName;
  ns::Weak<LocalGestura> myMother;
  ns::Ref<ns::Array> myDaughters;
  ns::Ref<ns::Object> myInstrument;
  ns::Ref<LGInitialSet> myInitialSet;
  Hierarchy myHierarchy;
  Frame myFrame;
  ns::Ref<OrderedList> myKernel;
  ns::Ref<OrderedList> myPerformanceKernel;
  PerformanceTable table_;  // myPerformanceTable
  bool isCalculated_ = false;
  ns::Ref<MatrixEvent> curEvent;
  PerformanceField curField;
  std::int32_t myPerformanceDepth = 0;
};
