#pragma once
// The harmonic plug-in's theory settings: every number of the harmonic model
// the user may change, shown in the controls of the four settings panels
// (the master copy), kept in the parameter table of the preferences (file
// type "TonvelPrefs"), pushed into the driver's chord sequence at every
// Riemann-logic and weight step and carried by every new weight. It also
// reads and writes the settings sets "RieSet", "TonSet" and "NollSet" and
// runs harmonic-space files. The panel matrices follow the counts of the
// chord sequence's space, and no loop reaches past a matrix's cells.

#include <span>
#include <string>

#include "Frameworks/Ombrino/Preferences.h"
#include "Frameworks/Ombrino/SettingTable.h"
#include "Platform/AppKit/NibRegistry.h"

class ChordSequence;
class TonvelOmbretteDriver;
class Weight;

class TonvelPreferences : public Preferences {
  NS_CLASS(TonvelPreferences)
 public:
  // The panels, and the parts of the settings the steps push separately.
  enum Panel { General, Riemann, Tonality, Noll };
  enum Part { Theory, WeightProfile };
  // One row per setting, in the panels' order.
  static std::span<const SettingRow> settingRows();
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
  const SettingTable* settingTable() const override { return &settings_; }
  // The controls by field name, for scripts and tests.
  ns::Ref<ns::Dictionary> outlets() const { return settings_.outlets(); }

  // With a "TonvelPrefs" resource in the plug-in bundle its values; without
  // one the owner's chord sequence's.
  void awakeFromNib() override;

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
  TonvelOmbretteDriver* driver() const;
  ChordSequence* sequence() const;
  // The block the text's script answers, or the reason there is none.
  ns::Ref<ns::Object> summationBlock(const std::string& text, std::string& error) const;

  SettingTable settings_;
};
