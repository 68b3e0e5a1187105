#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"

#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;

NS_REGISTER_CLASS_WITH(TonvelOmbretteDriver, OmbretteDriver, 0, [](ns::Class& c) {
  describeOmbrette<TonvelOmbretteDriver>(c);
  NS_OPERATION(c, "eventList", &TonvelOmbretteDriver::eventList);
  NS_OPERATION(c, "makeEventList", &TonvelOmbretteDriver::makeEventList);
  NS_OPERATION(c, "eventList:addEventsFromPredicate:reducePredicate:allowMacro:",
               &TonvelOmbretteDriver::eventListAddEventsFromPredicateReducePredicateAllowMacro);
  NS_OPERATION(c, "chordSequence", &TonvelOmbretteDriver::chordSequence);
  NS_OPERATION(c, "chordWeight", &TonvelOmbretteDriver::chordWeight);
  NS_OPERATION(c, "closeOmbretteWindows", &TonvelOmbretteDriver::closeOmbretteWindows);
})

TonvelOmbretteDriver::TonvelOmbretteDriver()
    : myEventList(OrderedList::arrayWithCapacity(0)), myChordSequence(ns::make<ChordSequence>()) {}

TonvelOmbretteDriver::~TonvelOmbretteDriver() {
  myEventList = nullptr;
  myChordSequence = nullptr;
  myChordWeight = nullptr;
  closePanels({WeightFunction, WeightViewPanel, RiemannGraph, GraphicPrefs});
  closePanels({RiemannPrefs, TonalityPrefs, GeneralPrefs, NollPrefs});
}

void TonvelOmbretteDriver::insertCustomMenuCells() {
  struct Item {
    const char* title;
    const char* action;
    int panel;  // -1: the driver is the target
  };
  static constexpr Item items[] = {
      {"General Preferences", "orderFront:", GeneralPrefs},
      {"Riemann Preferences", "orderFront:", RiemannPrefs},
      {"Tonality Preferences", "orderFront:", TonalityPrefs},
      {"Noll Preferences", "orderFront:", NollPrefs},
      {"Riemann Graph", "orderFront:", RiemannGraph},
      {"Viterbi Settings", "showWindow:", PanelCount},
      {"Weight Function", "orderFront:", WeightFunction},
      {"Weight View", "orderFront:", WeightViewPanel},
      {"Load Weight", "loadWeight:", -1},
      {"Save Weight As", "saveWeightAs:", -1},
      {"Graphic Preferences", "orderFront:", GraphicPrefs},
  };
  for (const Item& item : items) {
    Object* target = this;
    if (item.panel == PanelCount)
      target = nullptr;  // the chord-probability window, not made yet
    else if (item.panel >= 0)
      target = panels_[item.panel].get();
    ombretteMenu()->addItemWithTitle(item.title, item.action, "")->setTarget(target);
  }
}

void TonvelOmbretteDriver::closePanels(std::initializer_list<Panel> which) {
  for (Panel p : which) {
    if (Ref<ns::Window> panel = std::move(panels_[p])) panel->performClose(this);
  }
}

void TonvelOmbretteDriver::closeOmbretteWindows() {
  closePanels({WeightFunction, WeightViewPanel, RiemannGraph, GraphicPrefs});
  closePanels({RiemannPrefs, TonalityPrefs, GeneralPrefs, NollPrefs});
  OmbretteDriver::closeOmbretteWindows();
}
