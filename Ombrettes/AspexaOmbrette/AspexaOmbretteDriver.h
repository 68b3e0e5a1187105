#pragma once
// The mark-shaping plug-in's driver: it finds a document's dynamics, tempo
// and articulation marks and notes by the names its preferences hold, turns
// them into event lists for its Aspexa calculator and keeps the weight that
// answers ("AX Dynamics", "AX Tempo", "AX Articulation"), or makes a custom
// weight of one or two coordinates from any predicates with a value child.
// Its layout "AspexaOmbrette" makes the calculator, the preferences and the
// window; the sections "Articulation", "Arpeggio", "Ornaments", "Tuning" and
// "Other" are loaded when first shown.

#include <QLineEdit>
#include <QPointer>
#include <array>
#include <cstdint>
#include <limits>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/OmbrinoAnalysis/Aspexa.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "Platform/AppKit/PopUpButton.h"

class AspexaOmbretteDriver : public OmbretteDriver {
  NS_CLASS(AspexaOmbretteDriver)
 public:
  // The nine panels; the first three come with the main layout.
  enum Panel {
    AbsDynamicPrefs,
    RelDynamicPrefs,
    RelTempoPrefs,
    ArticulationPrefs,
    ArpeggioPrefs,
    OrnamentPrefs,
    OrnamentTypes,
    TuningPrefs,
    OtherPrefs,
    PanelCount
  };
  // Event list types.
  enum ListType { AbsDyn, RelDyn, AbsTpo, RelTpo, Arti, Custom1D, Custom2D };
  static constexpr std::int64_t notFound = std::numeric_limits<std::int64_t>::max();

  AspexaOmbretteDriver() = default;
  ~AspexaOmbretteDriver() override;

  static std::string classNibFileName() { return "AspexaOmbrette.nib"; }
  static const char* classOmbretteName() { return "Aspexa"; }
  static const char* classOmbretteVersion() { return "2.0"; }
  static int classOmbretteSpace() { return 1; }

  void insertCustomMenuCells() override;
  void customAwakeFromNib() override;
  void hideWindow(ns::Object* sender) override;
  void closeOmbretteWindows() override;
  // The plug-in window resigning key writes no plug-in data.
  void windowDidResignKey(ns::Object*) {}

  // --- searches: each empties the last results, turns cascading off and
  // searches once per name; results add up in the last found predicates.
  void findAbsDynEvents(ns::Object* sender);
  void findRelDynEvents(ns::Object* sender);
  void findAbsTpoEvents(ns::Object* sender);
  void findRelTpoEvents(ns::Object* sender);
  void findArtiEvents(ns::Object* sender);
  void findCustomEvents(ns::Object* sender);

  // A fresh, sorted event list from the last found predicates; those that
  // give no event leave their result list once the walk is done.
  void makeEventListOfType(std::int64_t type);
  OrderedList* eventList() const { return myEventList.get(); }

  // --- weights ----------------------------------------------------------
  void doMakeDynaWeight(ns::Object* sender);
  void doMakeTempoWeight(ns::Object* sender);
  void doMakeArtiWeight(ns::Object* sender);
  void doMakeCustom1DWeight(ns::Object* sender);
  void doMakeCustom2DWeight(ns::Object* sender);

  // --- panels -----------------------------------------------------------
  void showArticulation(ns::Object* sender) { showSection(ArticulationPrefs, "Articulation"); }
  void showArpeggio(ns::Object* sender) { showSection(ArpeggioPrefs, "Arpeggio"); }
  void showOrnaments(ns::Object* sender) { showSection(OrnamentPrefs, "Ornaments"); }
  void showTuning(ns::Object* sender) { showSection(TuningPrefs, "Tuning"); }
  void showOthers(ns::Object* sender) { showSection(OtherPrefs, "Other"); }
  void showAbsDynamics(ns::Object* sender) { showPanel(AbsDynamicPrefs); }
  void showRelDynamics(ns::Object* sender) { showPanel(RelDynamicPrefs); }
  void showRelTempo(ns::Object* sender) { showPanel(RelTempoPrefs); }

  // --- layout outlets ---------------------------------------------------
  ns::Window* panel(Panel which) const { return panels_[which].get(); }
  // A section's panel: its frame saved under its title comes back.
  void setPanel(Panel which, ns::Window* window);
  Aspexa* axObject() const { return myAXObject.get(); }
  void setAXObject(Aspexa* ax) { myAXObject = ax; }
  AspexaPreferences* preferences() const { return myPreferences.get(); }
  void setPreferences(AspexaPreferences* prefs) { myPreferences = prefs; }
  ns::PopUpButton* coordPopUp1() const { return myCoordPopUp1.get(); }
  ns::PopUpButton* coordPopUp2() const { return myCoordPopUp2.get(); }
  void setCoordPopUps(ns::PopUpButton* first, ns::PopUpButton* second) {
    myCoordPopUp1 = first;
    myCoordPopUp2 = second;
  }
  QLineEdit* valueNameField() const { return myValueNameField; }
  void setValueNameField(QLineEdit* field) { myValueNameField = field; }

 private:
  // Empties the results and searches once per name (the empty name none).
  void findNames(const std::vector<std::string>& names);
  void findGroup(AspexaPreferences::Group group);
  void showSection(Panel which, const char* section);
  void showPanel(Panel which);
  // Takes the weight as the plug-in's, named by its maker.
  void finish(Weight* weight, Weight* previous);
  // The plug-in's weight cleared, answering the one it had.
  ns::Ref<Weight> clearWeight();
  ns::Ref<OrderedList> takeEventList(std::int64_t type);
  void makeCustomWeight(std::int64_t type, const char* name, bool keepEmpty);

  std::array<ns::Ref<ns::Window>, PanelCount> panels_;
  std::array<bool, PanelCount> sectionLoaded_{};
  ns::Ref<Aspexa> myAXObject;
  ns::Ref<AspexaPreferences> myPreferences;
  ns::Ref<OrderedList> myEventList;
  ns::Ref<ns::PopUpButton> myCoordPopUp1, myCoordPopUp2;
  QPointer<QLineEdit> myValueNameField;
};
