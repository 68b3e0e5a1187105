#pragma once
// The harmonic plug-in's theory settings: every number of the harmonic model
// the user may change, shown in the controls of the four settings panels
// (the master copy), kept in the parameter table of the preferences (file
// type "TonvelPrefs"), pushed into the driver's chord sequence at every
// Riemann-logic and weight step and carried by every new weight. It also
// reads and writes the settings sets "RieSet", "TonSet" and "NollSet" and
// runs harmonic-space files. The panel matrices follow the counts of the
// chord sequence's space, and no loop reaches past a matrix's cells.

#include <string>
#include <vector>

#include "Frameworks/Ombrino/Preferences.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/PopUpButton.h"

class ChordSequence;
class TonvelOmbretteDriver;
class Weight;

class TonvelPreferences : public Preferences {
  NS_CLASS(TonvelPreferences)
 public:
  // The controls the layout connects.
  struct Controls {
    ns::Ref<ns::Matrix> myFunctionScaleMatrix, myModelessFunctionDistanceMatrix,
        myModeDistanceMatrix, myTonalityDistanceMatrix, myFunctionSwitchMatrix, myNollProfileMatrix;
    ns::Ref<ns::Cell> myPitchReferenceField, mySemitoneUnitField, myLocalLevelField,
        myGlobalLevelField, myCausalCardField, myFinalCardField, myCausalSpanField,
        myFinalSpanField, myWeightProfileField, myTransitionProfileField, myGlobalSlopeField,
        myIntraProfileField, myDurationSwitch, mySaveChordSeqSwitch, tonvelFileNameTextField,
        summationFormulaNumberTextField;
    ns::Ref<ns::PopUpButton> myMethodPopUpBtn, summationFormulaNumberPopUpButton,
        calcBestPathMethodPopUpButton;
  };
  // The user default that remembers the last harmonic-space file, and the
  // folder the panel starts in without one.
  static constexpr const char* spaceDirectoryKey = "TonvelOmbretteSpaceStandardDirectory";
  static constexpr const char* defaultSpaceDirectory =
      "~/Library/Application Support/Ombrino/TonvelOmbrette/TonvelSpaces";

  TonvelPreferences();

  // The layout (TonvelPreferencesLayout.cpp): the controls laid out on the
  // driver's general, Riemann, tonality and Noll panels.
  void makePanels(ns::NibLoading& nib, ns::Window& general, ns::Window& riemann,
                  ns::Window& tonality, ns::Window& noll);
  const Controls& controls() const { return controls_; }
  // The controls by field name, for scripts and tests.
  ns::Ref<ns::Dictionary> outlets() const;

  // With a "TonvelPrefs" resource in the plug-in bundle its values; without
  // one the owner's chord sequence's.
  void awakeFromNib() override;
  // Panels into the table and back, by groups: general, tonality, Riemann,
  // weight, path, Noll.
  void collectPrefs() override;
  void displayPrefs() override;

  // Panels from a chord sequence (anything else changes nothing), then the
  // owner's update and collectPrefs.
  TonvelPreferences* takePreferencesFrom(ns::Object* sequence);
  // Every panel value into the owner's chord sequence.
  void resetChordSequence(ns::Object* sender);
  // The four weight values into the owner's chord sequence.
  TonvelPreferences* setWeightPrefs(ns::Object* sender);
  // The chord summation formula of the pop-up; formula 3 takes the block the
  // text field's script answers, which must take exactly one argument, else
  // the previous formula stays and an alert says why.
  void resetRiemannLogic(ns::Object* sender);
  TonvelPreferences* takeMethodFrom(ns::Object* sender);
  TonvelPreferences* setMethod(int method);
  // The method the pop-up shows; without the pop-up a programming error.
  int method() const;
  // Tag 2 the Viterbi search (the cardinality fields off), else the local
  // search (the fields on).
  void takeCalcBestPathMethodFrom(ns::Object* sender);
  bool useDuration() const;
  bool includeChordSequence() const;

  // Settings sets: the values of the panels' current sizes, in a fixed
  // order, through open and save panels. Reading decodes every value before
  // a cell changes and raises for a short, mistyped or unreadable file;
  // writing replaces the file atomically. Cancel answers none.
  TonvelPreferences* loadSetType(const std::string& type);
  TonvelPreferences* saveSetType(const std::string& type);
  void loadRiemannSet(ns::Object*) { loadSetType("RieSet"); }
  void loadTonalitySet(ns::Object*) { loadSetType("TonSet"); }
  void loadNollSet(ns::Object*) { loadSetType("NollSet"); }
  void saveRiemannSet(ns::Object*) { saveSetType("RieSet"); }
  void saveTonalitySet(ns::Object*) { saveSetType("TonSet"); }
  void saveNollSet(ns::Object*) { saveSetType("NollSet"); }

  // Runs a harmonic-space or script file chosen in an open panel through the
  // owner's loadScript:; the panel's answer, also a cancel, becomes the
  // remembered path (shared by every instance) and the user default.
  void loadNewSpace(ns::Object* sender);

  // The weight's texts of the table's keys replace the table's (missing keys
  // keep theirs), then the panels show them.
  void readWeightParametersFrom(Weight* weight);
  // collectPrefs, then every key of the table into the weight.
  void writeWeightParametersTo(Weight* weight);

  // The titles of the panel matrices from a space, their sizes from the
  // owner's chord sequence's counts (which takePreferencesFrom: follows too).
  void setTonvelSpace(ns::Dictionary* space);

 private:
  enum class Holds { Number, Switch, Method };
  // One value of a settings set and the control that holds it.
  struct SetValue {
    char type;  // 'd' or 'i'
    Holds holds;
    ns::Cell* cell;
  };
  std::vector<SetValue> setValues(const std::string& type) const;
  TonvelOmbretteDriver* driver() const;
  ChordSequence* sequence() const;
  // The block the text's script answers, or the reason there is none.
  ns::Ref<ns::Object> summationBlock(const std::string& text, std::string& error) const;
  // The matrices of the space's counts, each keeping the cells it still has.
  void sizeMatricesToSpace(const ChordSequence& sequence);

  Controls controls_;
};
