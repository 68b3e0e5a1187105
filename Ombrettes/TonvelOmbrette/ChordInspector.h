#pragma once
// The inspector of one chord: its onset and pitches, the pitch classes it
// holds, its best-path locus, its level matrix in grey (the highest level
// black, 0 white) and its third streams one at a time. It changes nothing
// in the chord. Its layout "ChordInspector" is registered under the analysis
// library's bundle, where chords name it, once the plug-in is loaded.

#include <QGroupBox>
#include <QPointer>
#include <cstdint>

#include "Frameworks/Ombrino/GenericObjectInspector.h"
#include "Platform/AppKit/Matrix.h"

class Chord;

class ChordInspector : public GenericObjectInspector {
  NS_CLASS(ChordInspector)
 public:
  // What the layout connects.
  struct Outlets {
    // Its content view holds a button per pitch class, tagged by it.
    QPointer<QGroupBox> myPitchClassView;
    ns::Ref<ns::Cell> myPitchCountField;
    // Functions x tonalities, in a titled scroll view.
    ns::Ref<ns::Matrix> myRiemannMatrix;
    ns::Ref<ns::Cell> myBestPathLocusField;
    ns::Ref<ns::Cell> myOnsetField;
    // One row; a cell's tag is its column.
    ns::Ref<ns::Matrix> myThirdStreamNamesMatrix;  // 12 cells
    ns::Ref<ns::Matrix> myThirdStreamMatrix;       // 11 cells
    ns::Ref<ns::Cell> myThirdStreamCountField;
    ns::Ref<ns::Cell> myThirdStreamNumField;
  };
  // The name of the buttons' tag property.
  static constexpr const char* tagProperty = "tag";
  static constexpr int thirdCells = 11;
  static constexpr int nameCells = 12;

  void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
  const Outlets& outlets() const { return outlets_; }
  ns::Matrix* riemannMatrix() const { return outlets_.myRiemannMatrix.get(); }
  ns::Matrix* thirdStreamNamesMatrix() const { return outlets_.myThirdStreamNamesMatrix.get(); }
  ns::Matrix* thirdStreamMatrix() const { return outlets_.myThirdStreamMatrix.get(); }
  ns::Cell* pitchCountField() const { return outlets_.myPitchCountField.get(); }
  ns::Cell* bestPathLocusField() const { return outlets_.myBestPathLocusField.get(); }
  ns::Cell* onsetField() const { return outlets_.myOnsetField.get(); }
  ns::Cell* thirdStreamCountField() const { return outlets_.myThirdStreamCountField.get(); }
  ns::Cell* thirdStreamNumField() const { return outlets_.myThirdStreamNumField.get(); }
  std::int32_t currentThirdStreamIndex() const { return curThirdStreamIndex; }

  void displayPatient(ns::Object* sender) override;
  // The stream at n mod the stream count (n itself without streams).
  ns::Object* displayThirdStreamAt(std::int32_t n);
  ns::Object* displayNextThirdStream(ns::Object* sender);

 private:
  Chord* chord() const;
  void displayLevels(const Chord& chord);

  Outlets outlets_;
  std::int32_t curThirdStreamIndex = 0;
};
