#pragma once
// The "Viterbi Settings" window of the harmonic plug-in: for one onset (a
// chord's index, a time of the Viterbi model) it shows the values the model
// has for every locus in a functions x tonalities matrix: the chord's levels
// (editable), its Riemann values, the engine's factor column of the onset
// (editable; an onset with one is restricted) or its delta row. It follows
// the chord selected in the plug-in and can start a new path calculation.
//
// It knows the plug-in's driver only by the operations "chordSequence",
// "selectedChordIndex", "selectChordAtIndex:", "doCalculate:" and
// "distributor", and holds it without retaining it. It keeps no pointer into
// a chord or engine: the shown row is found again at each display and edit,
// and an edit writes at most the row's length. Cell (i, k) of a matrix with
// c columns shows value i * c + k.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/TQViterbi.h"
#include "Platform/AppKit/ComboBox.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/ScriptBlock.h"

class QLineEdit;
class QPushButton;
class ChordSequence;

class TQChordProbabilityController : public ns::Object {
  NS_CLASS(TQChordProbabilityController)
 public:
  enum DisplayMode : std::int32_t { LevelMatrix, RiemannMatrix, CustomFactors, Delta };

  // A new controller with its window from the layout "TQChordProbabilityController".
  static ns::Ref<TQChordProbabilityController> newInstanceWithDefaultNib();
  TQChordProbabilityController() = default;
  ~TQChordProbabilityController() override;

  // What the layout hands over.
  struct Outlets {
    ns::Ref<ns::Window> window;
    ns::Ref<ns::Matrix> probabilityMatrix;
    ns::Ref<ns::ComboBox> allOnsetsComboBox, restrictedOnsetsComboBox;
    QPushButton *restrictOnsetButton, *unrestrictOnsetButton, *recalculateButton,
        *setAllEntriesToDefaultButton;
    // One check-box cell per display mode, its column the mode's tag.
    ns::Ref<ns::Matrix> definitionsResultsRadioMatrix;
    QLineEdit* defaultValueTextField;
  };
  void takeOutlets(Outlets outlets);

  ns::Window* window() const { return outlets_.window.get(); }
  ns::Matrix* probabilityMatrix() const { return outlets_.probabilityMatrix.get(); }
  ns::ComboBox* allOnsetsComboBox() const { return outlets_.allOnsetsComboBox.get(); }
  ns::ComboBox* restrictedOnsetsComboBox() const { return outlets_.restrictedOnsetsComboBox.get(); }
  ns::Matrix* definitionsResultsRadioMatrix() const {
    return outlets_.definitionsResultsRadioMatrix.get();
  }
  QPushButton* restrictOnsetButton() const { return outlets_.restrictOnsetButton; }
  QPushButton* unrestrictOnsetButton() const { return outlets_.unrestrictOnsetButton; }
  QPushButton* recalculateButton() const { return outlets_.recalculateButton; }
  QPushButton* setAllEntriesToDefaultButton() const {
    return outlets_.setAllEntriesToDefaultButton;
  }
  QLineEdit* defaultValueTextField() const { return outlets_.defaultValueTextField; }

  ns::Object* tonvelOmbretteDriver() const { return driver_.get(); }
  void setTonvelOmbretteDriver(ns::Object* driver) { driver_ = driver; }
  TQViterbi* viterbi() const { return viterbi_.get(); }
  void setViterbi(TQViterbi* viterbi) { viterbi_ = viterbi; }
  // Onset 0 selected, or none for an engine with negative N.
  void setValuesForNewViterbi();
  std::int64_t selectedT() const { return selectedT_; }
  std::int32_t displayMode() const { return displayMode_; }
  bool updatesInspector() const { return updateInspector_; }
  void setUpdateInspector(bool on) { updateInspector_ = on; }

  void showWindow(ns::Object* sender);
  void closeWindow();
  void updateAll();
  void selectionChanged(ns::Object* sender);

  std::string comboBoxObjectValueForT(ns::ComboBox* box, std::int32_t t) const;
  std::int32_t comboBoxTValueForObjectValue(ns::ComboBox* box, const std::string& text) const;
  // The onset typed into the box, snapped down to the nearest listed onset;
  // -1 (and "invalid" shown) when there is none.
  std::int32_t tValueOfComboBox(ns::ComboBox* box);
  void updateComboBox(ns::ComboBox* box);
  void updateSelectionOfComboBox(ns::ComboBox* box);
  void setInputEnabled(bool on);
  void updateDataAndViews();

  void setAllEntriesToDefaultPressed(ns::Object* sender);
  void restrictOnsetPressed(ns::Object* sender);
  void unrestrictOnsetPressed(ns::Object* sender);
  void recalculatePressed(ns::Object* sender);
  void probabilityMatrixChanged(ns::Object* sender);
  void setValuesWithMatrix();
  void updateViewsWithData();
  void updateInspector();

  double doubleForDisplayStringIndex(const std::string& text, std::int32_t index);
  std::string displayStringForDoubleIndex(double value, std::int32_t index);
  ScriptBlock* doubleForDisplayStringIndexBlock() const { return toDouble_.get(); }
  void setDoubleForDisplayStringIndexBlock(ScriptBlock* b) { toDouble_ = b; }
  ScriptBlock* displayStringForDoubleIndexBlock() const { return toText_.get(); }
  void setDisplayStringForDoubleIndexBlock(ScriptBlock* b) { toText_ = b; }

 private:
  // The shown row: its values now and, where it may be edited, how to write one.
  struct Row {
    std::vector<double> values;
    std::function<void(std::size_t, double)> write;
  };
  std::optional<Row> currentRow() const;
  ChordSequence* chordSequence() const;
  bool isOnsetBox(const ns::Object* box) const;
  void forEachCell(const std::function<void(ns::Cell&, std::int32_t)>& f) const;
  void wireCells();
  // A new zero factor column for the selected onset, or none.
  void setRestricted(bool restricted);

  Outlets outlets_{};
  std::int64_t selectedT_ = -1;
  std::int32_t displayMode_ = LevelMatrix;
  bool selectionChangedEntered_ = false;
  bool updateInspector_ = false;
  ns::Ref<ScriptBlock> toDouble_;
  ns::Ref<ScriptBlock> toText_;
  ns::Weak<ns::Object> driver_;
  ns::Ref<TQViterbi> viterbi_;
};
