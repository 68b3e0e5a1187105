#pragma once
// The harmonic plug-in's driver: it turns the note predicates a search found
// into a harmonic weight over onset and pitch. It owns the event list made
// from the found predicates, the chord sequence that holds the analysis, a
// chord weight over onset alone, and the plug-in's panels, which its layout
// "TonvelOmbrette" makes.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQChordProbabilityController.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "Ombrettes/TonvelOmbrette/TonvelPreferences.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Matrix.h"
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

  static constexpr std::int64_t notFound = std::numeric_limits<std::int64_t>::max();
  // The slider's top position: the factor tan(pi/2 * p) stays finite.
  static constexpr double topPosition = 0.999999;

  void insertCustomMenuCells() override;
  void closeOmbretteWindows() override;
  void customAwakeFromNib() override;

  // --- framework hooks ---------------------------------------------------
  void readCustomData() override;
  void doSearchWithFindPredicateSpecification(FindPredicateSpecification* specification) override;
  void newWeight() override;
  // The theory settings travel with the weight, and the chord sequence too
  // when they ask for it.
  void readWeightParameters() override;
  void writeWeightParameters() override;
  ns::Object* loadWeight(ns::Object* sender) override;

  // --- steps (TonvelOmbretteSteps.cpp) -------------------------------------
  // 1 chords from the found events, 2 Riemann logic, 3 best path, 4 weight;
  // doCalculate: runs 1 only while the sequence has no Viterbi context.
  void doMakeChordSequence(ns::Object* sender);
  void doCalculateRiemannLogic(ns::Object* sender);
  void doCalculatePath(ns::Object* sender);
  void doCalculateWeight(ns::Object* sender);
  void doCalculate(ns::Object* sender);
  void viterbiInit();
  void viterbiAfterMakeChords();
  void viterbiAfterMakeRiemannLogic();
  void viterbiAfterCalculatePath();
  // The chord weight: one event per chord, its best weight at its onset.
  void makeChordWeight();
  void showWeight(ns::Object* sender);
  // "Onset\tPitch\tWeight" and a line per event, then the chords' functions.
  void showWeightText();
  // The step buttons mirror what the sequence still has to calculate.
  void update();
  void resetRiemannDefaultValues(ns::Object* sender);
  void resetTonalityDefaultValues(ns::Object* sender);
  void resetNollDefaultValues(ns::Object* sender);

  // --- distance of the Viterbi transitions ----------------------------------
  // From the slider or its field: position p (at least 0, below 1), factor
  // tan(pi/2 p); from the distance field: factor f (at least 0), position
  // atan(f) / (pi/2). The switch, when on, recalculates every change.
  void distanceSliderAction(ns::Object* sender);
  void setLinearDistance(double position);

  // --- Riemann graph and harmonic space (TonvelOmbretteGraph.cpp) ---------
  // Rows "Chord #", "Onset" and one per tonality (along descending fifths
  // from 6, unless the space numbers them), a column per chord.
  void showRiemannGraph();
  void changedGraphSelection(ns::Object* sender);
  // Installs a harmonic space; its "TonvelGraphTonalityNumbers" and
  // "TonvelGraphTonalities" must have as many entries as it has tonalities.
  void setTonvelSpace(ns::Dictionary* space);
  ns::Array* tonvelGraphTonalityNumbers() const { return tonvelGraphTonalityNumbers_.get(); }
  void setTonvelGraphTonalityNumbers(ns::Array* numbers) { tonvelGraphTonalityNumbers_ = numbers; }

  // --- chords and selection ------------------------------------------------
  std::int64_t selectedChordIndex() const { return selRowIndex; }
  void selectChordAtIndex(std::int64_t index);
  void setSelectedCell(ns::Object* sender) { updateFieldsWithBrowser(sender); }
  void updateFieldsWithBrowser(ns::Object* sender);
  std::int64_t browserNumberOfRowsInColumn(ns::Browser* browser, std::int64_t column);
  void browserWillDisplayCellAtRowColumn(ns::Browser* browser, ns::BrowserCell* cell,
                                         std::int64_t row, std::int64_t column);
  bool browserIsColumnValid(ns::Browser* browser, std::int64_t column) const;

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
  TonvelPreferences* preferences() const { return myPreferences.get(); }
  void setPreferences(TonvelPreferences* preferences) { myPreferences = preferences; }
  ns::Window* panel(Panel which) const { return panels_[which].get(); }
  void setPanel(Panel which, ns::Window* window) { panels_[which] = window; }
  WeightView* weightView() const { return myWeightView.get(); }
  void setWeightView(WeightView* view) { myWeightView = view; }
  ns::TextView* weightText() const { return myWeightText.get(); }
  void setWeightText(ns::TextView* view) { myWeightText = view; }
  struct Controls {
    QPointer<QPushButton> chordSequenceButton, riemannLogicButton, calcBestPathButton;
    QPointer<QCheckBox> chordWeightSwitch;
    QPointer<QLineEdit> calcAmountField;
    QPointer<QSlider> distanceSlider;  // 0 to sliderSteps
    ns::Ref<ns::Cell> distanceSliderCell, distanceSliderTextField, distanceTextField,
        distanceSliderSwitch;
    ns::Ref<ns::Browser> browser;
    QPointer<QTableWidget> riemannGraph;
  };
  static constexpr int sliderSteps = 1000000;
  void setControls(Controls controls) { controls_ = std::move(controls); }
  // Shown at once, its rows named, empty until the chords are made.
  void setRiemannGraph(QTableWidget* graph) {
    controls_.riemannGraph = graph;
    showRiemannGraph();
  }
  const Controls& controls() const { return controls_; }
  ns::Cell* distanceTextField() const { return controls_.distanceTextField.get(); }
  ns::Cell* distanceSliderTextField() const { return controls_.distanceSliderTextField.get(); }
  ns::Cell* distanceSliderSwitch() const { return controls_.distanceSliderSwitch.get(); }
  ns::Cell* distanceSliderCell() const { return controls_.distanceSliderCell.get(); }
  ns::Browser* browser() const { return controls_.browser.get(); }
  TQChordProbabilityController* chordProbabilityController() const {
    return chordProbabilityController_.get();
  }
  std::string weightTextString() const { return myWeightText ? myWeightText->string() : ""; }

 private:
  // Closes the panels in that order and forgets them.
  void closePanels(std::initializer_list<Panel> which);
  // The first column deselected and reloaded, the visible columns validated.
  void resetBrowser();
  // The coordinator's global inspector, or null.
  ns::Object* globalInspector() const;
  // The tonality each graph row shows; raises for a list that does not fit.
  std::vector<int> graphTonalities(int tonalityCount) const;
  // Takes the new sequence before letting go of the old (they may be one).
  void takeChordSequence(ns::Ref<ChordSequence> sequence);

  ns::Ref<ns::Window> panels_[PanelCount];
  ns::Ref<WeightView> myWeightView;
  ns::Ref<ns::TextView> myWeightText;
  ns::Ref<OrderedList> myEventList;
  ns::Ref<ChordSequence> myChordSequence;
  ns::Ref<Weight> myChordWeight;
  std::int64_t selRowIndex = notFound;
  bool browserValid = true;
  ns::Ref<TonvelPreferences> myPreferences;
  ns::Ref<TQChordProbabilityController> chordProbabilityController_;
  Controls controls_;
  ns::Ref<ns::Array> tonvelGraphTonalityNumbers_;
};
