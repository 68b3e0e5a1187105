#pragma once
// The harmonic plug-in's driver: it turns the note predicates a search found
// into a harmonic weight over onset and pitch. It owns the event list made
// from the found predicates, the chord sequence that holds the analysis, a
// chord weight over onset alone, and the plug-in's panels, which its layout
// "TonvelOmbrette" makes.

#include <initializer_list>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/WeightView.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "Platform/AppKit/TextView.h"

class TonvelOmbretteDriver : public OmbretteDriver {
  NS_CLASS(TonvelOmbretteDriver)
 public:
  // The panels the layout gives, in the order the plug-in menu lists them.
  enum Panel {
    GeneralPrefs,
    RiemannPrefs,
    TonalityPrefs,
    NollPrefs,
    RiemannGraph,
    WeightFunction,
    WeightViewPanel,
    GraphicPrefs,
    PanelCount
  };

  TonvelOmbretteDriver();
  ~TonvelOmbretteDriver() override;

  static std::string classNibFileName() { return "TonvelOmbrette.nib"; }
  static const char* classOmbretteName() { return "Tonvel"; }
  static const char* classOmbretteVersion() { return "1.0"; }
  static int classOmbretteSpace() { return 3; }
  static int classOmbretteImportSpace() { return 11; }

  void insertCustomMenuCells() override;
  void closeOmbretteWindows() override;

  // --- events (TonvelOmbretteEvents.cpp) ---------------------------------
  // The event list made afresh from the found predicates; those that give
  // no event leave the found list.
  void makeEventList();
  // Adds to list (an OrderedList, or an array inside a macro) one event per
  // child of the predicate that gives one: a macro ("MacroE" with the note
  // events of its "Notes" as satellites, space E) when macros are allowed,
  // else a note ("E", "H", "D"; space E, H, D), which outside a macro needs
  // an "E". With reduce and macros allowed, children without an event are
  // removed from the predicate.
  void eventListAddEventsFromPredicateReducePredicateAllowMacro(ns::Object* list,
                                                                CompoundPredicate* predicate,
                                                                bool reduce, bool allowMacro);
  OrderedList* eventList() const { return myEventList.get(); }
  ChordSequence* chordSequence() const { return myChordSequence.get(); }
  Weight* chordWeight() const { return myChordWeight.get(); }

  // Layout outlets.
  ns::Window* panel(Panel which) const { return panels_[which].get(); }
  void setPanel(Panel which, ns::Window* window) { panels_[which] = window; }
  WeightView* weightView() const { return myWeightView.get(); }
  void setWeightView(WeightView* view) { myWeightView = view; }
  ns::TextView* weightText() const { return myWeightText.get(); }
  void setWeightText(ns::TextView* view) { myWeightText = view; }

 private:
  // Closes the panels in that order and forgets them.
  void closePanels(std::initializer_list<Panel> which);

  ns::Ref<ns::Window> panels_[PanelCount];
  ns::Ref<WeightView> myWeightView;
  ns::Ref<ns::TextView> myWeightText;
  ns::Ref<OrderedList> myEventList;
  ns::Ref<ChordSequence> myChordSequence;
  ns::Ref<Weight> myChordWeight;
};
