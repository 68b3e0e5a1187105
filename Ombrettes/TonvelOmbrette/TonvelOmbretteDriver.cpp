/*
 * Keeps the chord browser, the Riemann graph, the probability window and the global inspector on
 * one selected chord, and exchanges the whole analysis when a weight is loaded. A selection runs
 * through updateFieldsWithBrowser, which turns the browser's row into selRowIndex and then tells
 * the other views. The browser's cells are filled on demand from myChordSequence, which is set
 * from construction on and used without a null check. browserValid is the shared flag by which
 * browserIsColumnValid reports the columns as out of date.
 */
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"

using ns::Object;
using ns::Ref;

// These strings are the names by which methods are performed, so they must match their callers'
// spelling: the menu's "loadWeight:" below, for example, is the name registered here.
NS_REGISTER_CLASS_WITH(TonvelOmbretteDriver, OmbretteDriver, 0, [](ns::Class& c) {
  describeOmbrette<TonvelOmbretteDriver>(c);
  NS_OPERATION(c, "eventList", &TonvelOmbretteDriver::eventList);
  NS_OPERATION(c, "makeEventList", &TonvelOmbretteDriver::makeEventList);
  NS_OPERATION(c, "eventList:addEventsFromPredicate:reducePredicate:allowMacro:",
               &TonvelOmbretteDriver::eventListAddEventsFromPredicateReducePredicateAllowMacro);
  NS_OPERATION(c, "chordSequence", &TonvelOmbretteDriver::chordSequence);
  NS_OPERATION(c, "chordWeight", &TonvelOmbretteDriver::chordWeight);
  NS_OPERATION(c, "preferences", &TonvelOmbretteDriver::preferences);
  NS_OPERATION(c, "closeOmbretteWindows", &TonvelOmbretteDriver::closeOmbretteWindows);
  NS_OPERATION(c, "customAwakeFromNib", &TonvelOmbretteDriver::customAwakeFromNib);
  NS_OPERATION(c, "doMakeChordSequence:", &TonvelOmbretteDriver::doMakeChordSequence);
  NS_OPERATION(c, "doCalculateRiemannLogic:", &TonvelOmbretteDriver::doCalculateRiemannLogic);
  NS_OPERATION(c, "doCalculatePath:", &TonvelOmbretteDriver::doCalculatePath);
  NS_OPERATION(c, "doCalculateWeight:", &TonvelOmbretteDriver::doCalculateWeight);
  NS_OPERATION(c, "doCalculate:", &TonvelOmbretteDriver::doCalculate);
  NS_OPERATION(c, "viterbiInit", &TonvelOmbretteDriver::viterbiInit);
  NS_OPERATION(c, "viterbiAfterMakeChords", &TonvelOmbretteDriver::viterbiAfterMakeChords);
  NS_OPERATION(c, "viterbiAfterMakeRiemannLogic",
               &TonvelOmbretteDriver::viterbiAfterMakeRiemannLogic);
  NS_OPERATION(c, "viterbiAfterCalculatePath", &TonvelOmbretteDriver::viterbiAfterCalculatePath);
  NS_OPERATION(c, "makeChordWeight", &TonvelOmbretteDriver::makeChordWeight);
  NS_OPERATION(c, "showWeight:", &TonvelOmbretteDriver::showWeight);
  NS_OPERATION(c, "showWeightText", &TonvelOmbretteDriver::showWeightText);
  NS_OPERATION(c, "weightTextString", &TonvelOmbretteDriver::weightTextString);
  NS_OPERATION(c, "weightView", &TonvelOmbretteDriver::weightView);
  NS_OPERATION(c, "update", &TonvelOmbretteDriver::update);
  NS_OPERATION(c, "resetRiemannDefaultValues:", &TonvelOmbretteDriver::resetRiemannDefaultValues);
  NS_OPERATION(c, "resetTonalityDefaultValues:", &TonvelOmbretteDriver::resetTonalityDefaultValues);
  NS_OPERATION(c, "resetNollDefaultValues:", &TonvelOmbretteDriver::resetNollDefaultValues);
  NS_OPERATION(c, "distanceSliderAction:", &TonvelOmbretteDriver::distanceSliderAction);
  NS_OPERATION(c, "setLinearDistance:", &TonvelOmbretteDriver::setLinearDistance);
  NS_OPERATION(c, "distanceTextField", &TonvelOmbretteDriver::distanceTextField);
  NS_OPERATION(c, "distanceSliderTextField", &TonvelOmbretteDriver::distanceSliderTextField);
  NS_OPERATION(c, "distanceSliderSwitch", &TonvelOmbretteDriver::distanceSliderSwitch);
  NS_OPERATION(c, "distanceSliderCell", &TonvelOmbretteDriver::distanceSliderCell);
  NS_OPERATION(c, "selectedChordIndex", &TonvelOmbretteDriver::selectedChordIndex);
  NS_OPERATION(c, "selectChordAtIndex:", &TonvelOmbretteDriver::selectChordAtIndex);
  NS_OPERATION(c, "setSelectedCell:", &TonvelOmbretteDriver::setSelectedCell);
  NS_OPERATION(c, "updateFieldsWithBrowser:", &TonvelOmbretteDriver::updateFieldsWithBrowser);
  NS_OPERATION(c, "browser", &TonvelOmbretteDriver::browser);
  NS_OPERATION(c,
               "browser:numberOfRowsInColumn:", &TonvelOmbretteDriver::browserNumberOfRowsInColumn);
  NS_OPERATION(c, "browser:willDisplayCell:atRow:column:",
               &TonvelOmbretteDriver::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &TonvelOmbretteDriver::browserIsColumnValid);
  NS_OPERATION(c, "chordProbabilityController", &TonvelOmbretteDriver::chordProbabilityController);
  NS_OPERATION(c, "loadWeight:", &TonvelOmbretteDriver::loadWeight);
  NS_OPERATION(c, "showRiemannGraph", &TonvelOmbretteDriver::showRiemannGraph);
  NS_OPERATION(c, "changedGraphSelection:", &TonvelOmbretteDriver::changedGraphSelection);
  NS_OPERATION(c, "setTonvelSpace:", &TonvelOmbretteDriver::setTonvelSpace);
  NS_OPERATION(c, "tonvelGraphTonalityNumbers", &TonvelOmbretteDriver::tonvelGraphTonalityNumbers);
  NS_OPERATION(
      c, "setTonvelGraphTonalityNumbers:", &TonvelOmbretteDriver::setTonvelGraphTonalityNumbers);
})

TonvelOmbretteDriver::TonvelOmbretteDriver()
    : myEventList(OrderedList::arrayWithCapacity(0)), myChordSequence(ns::make<ChordSequence>()) {}

TonvelOmbretteDriver::~TonvelOmbretteDriver() {
  // The selection is not announced from here: the probability window would
  // ask a driver that is going.
  myEventList = nullptr;
  myChordSequence = nullptr;
  myChordWeight = nullptr;
  // Slots already emptied by closeOmbretteWindows are skipped, so closing the windows before
  // destruction does no harm here.
  closePanels({WeightFunction, WeightViewPanel, RiemannGraph, GraphicPrefs});
  myPreferences = nullptr;
  closePanels({RiemannPrefs, TonalityPrefs, GeneralPrefs, NollPrefs});
  if (chordProbabilityController_) chordProbabilityController_->closeWindow();
}

void TonvelOmbretteDriver::insertCustomMenuCells() {
  struct Item {
    const char* title;
    const char* action;
    int panel;  // -1: the driver is the target
  };
  // The last value picks the target: a Panel below PanelCount means that window, PanelCount itself
  // stands for the probability controller, and -1 for the driver.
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
  // The menu may be made before the layout wakes, and "Viterbi Settings"
  // needs its window as target now.
  if (!chordProbabilityController_) viterbiInit();
  // Targets are read once, while the menu is built. A panel has to be set before this loop for its
  // item to point at it; an empty slot passes null.
  for (const Item& item : items) {
    Object* target = this;
    if (item.panel == PanelCount)
      target = chordProbabilityController_.get();
    else if (item.panel >= 0)
      target = panels_[item.panel].get();
    ombretteMenu()->addItemWithTitle(item.title, item.action, "", target);
  }
}

void TonvelOmbretteDriver::closePanels(std::initializer_list<Panel> which) {
  for (Panel p : which) {
    // The slot is emptied before the window closes, so code that runs during the close finds no
    // panel there, while the local reference keeps the window alive until performClose returns.
    if (Ref<ns::Window> panel = std::move(panels_[p])) panel->performClose(this);
  }
}

void TonvelOmbretteDriver::closeOmbretteWindows() {
  closePanels({WeightFunction, WeightViewPanel, RiemannGraph, GraphicPrefs});
  closePanels({RiemannPrefs, TonalityPrefs, GeneralPrefs, NollPrefs});
  // Unlike the panels, the controller is kept after its window closes, since the "Viterbi
  // Settings" item still has it as target.
  if (chordProbabilityController_) chordProbabilityController_->closeWindow();
  OmbretteDriver::closeOmbretteWindows();
}

void TonvelOmbretteDriver::customAwakeFromNib() {
  // insertCustomMenuCells may have made the controller already; making a second one would leave
  // the menu item pointing at the first.
  if (!chordProbabilityController_) viterbiInit();
  // The middle position gives a distance factor of tan(pi/2 * 0.5) = 1.
  setLinearDistance(0.5);
}

void TonvelOmbretteDriver::readCustomData() {
  OmbretteDriver::readCustomData();
  // The buttons are refreshed after the base class has read its data, so they mirror the state
  // just read.
  update();
}

void TonvelOmbretteDriver::doSearchWithFindPredicateSpecification(
    FindPredicateSpecification* specification) {
  // Lowered before the search, so the columns already count as stale while it runs. The flag stays
  // down until resetBrowser or updateFieldsWithBrowser raises it.
  browserValid = false;
  OmbretteDriver::doSearchWithFindPredicateSpecification(specification);
}

void TonvelOmbretteDriver::newWeight() {
  OmbretteDriver::newWeight();
  makeChordWeight();
}

void TonvelOmbretteDriver::readWeightParameters() {
  OmbretteDriver::readWeightParameters();
  if (myPreferences) myPreferences->readWeightParametersFrom(weight());
}

void TonvelOmbretteDriver::writeWeightParameters() {
  OmbretteDriver::writeWeightParameters();
  Weight* w = weight();
  if (!w) return;
  // loadWeight reads this parameter object back as the chord sequence. When the sequence is not
  // wanted, or there are no preferences, the object is cleared so that one set by an earlier write
  // does not stay with the weight.
  if (myPreferences && myPreferences->includeChordSequence())
    w->setParameterObjectRequiredBundles(myChordSequence.get(),
                                         &ns::Bundle::bundleForClass(staticClass()));
  else
    w->setParameterObjectRequiredBundles(nullptr, nullptr);
  if (myPreferences) myPreferences->writeWeightParametersTo(w);
}

Object* TonvelOmbretteDriver::loadWeight(Object* sender) {
  // Holding the old weight keeps its address from being reused during the load, so the comparison
  // below reliably tells whether the weight was replaced.
  const Ref<Weight> before(weight());
  Object* loaded = OmbretteDriver::loadWeight(sender);
  // Cancelled, unreadable or refused: the analysis stays as it was.
  if (!loaded || weight() == before.get()) return loaded;
  // Deselect while myChordSequence is still the old one: the inspector is released by comparing
  // its patient with the chords of that sequence, and after the exchange no old chord would be
  // found.
  updateFieldsWithBrowser(nullptr);
  // Null when the weight carries no parameter object or one of another class; an empty sequence
  // then takes its place.
  Ref<ChordSequence> sequence(ns::as<ChordSequence>(weight()->parameterObject()));
  if (sequence) {
    // Decoding leaves the distance and the path method at their defaults:
    // the controls' choice holds.
    sequence->setDistanceFactor(myChordSequence->distanceFactor());
    sequence->setCalcBestPathSelector(myChordSequence->calcBestPathSelector());
  } else {
    sequence = ns::make<ChordSequence>();
  }
  // The steps after this read myChordSequence, so the exchange has to come before the chord
  // weight, browser, text and graph are made again.
  takeChordSequence(std::move(sequence));
  makeChordWeight();
  resetBrowser();
  showWeight(nullptr);
  showWeightText();
  showRiemannGraph();
  update();
  return loaded;
}

void TonvelOmbretteDriver::takeChordSequence(Ref<ChordSequence> sequence) {
  // The old sequence ends up in the parameter and is let go with it, when the member already holds
  // the new one. If both are the same object, the two references keep it alive throughout.
  std::swap(myChordSequence, sequence);
}

// The result is a plain pointer that owns nothing: it is good only while something else holds the
// inspector. Callers must expect null, when there is no coordinator or it does not know the
// operation.
ns::Object* TonvelOmbretteDriver::globalInspector() const {
  Object* coordinator = distributor();
  if (!coordinator || !coordinator->respondsTo("globalInspector")) return nullptr;
  return coordinator->perform("globalInspector").get();
}

void TonvelOmbretteDriver::resetBrowser() {
  ns::Browser* b = browser();
  if (b) {
    b->loadColumnZero();
    b->validateVisibleColumns();
  }
  // A flag lowered by a search stays down through the validation above; from here on the columns
  // count as valid again.
  browserValid = true;
}

// Selecting from code takes the same path as a selection in the browser. The row is read back from
// the browser instead of being taken from index, so the other views follow what it really
// selected.
void TonvelOmbretteDriver::selectChordAtIndex(std::int64_t index) {
  ns::Browser* b = browser();
  if (!b) return;
  b->selectRowInColumn(static_cast<int>(index), 0);
  updateFieldsWithBrowser(b);
}

void TonvelOmbretteDriver::updateFieldsWithBrowser(Object* sender) {
  auto* b = ns::as<ns::Browser>(sender);
  // A null sender, or one that is not a browser, means no selection; loadWeight uses this to
  // deselect.
  const int row = b ? b->selectedRowInColumn(0) : -1;
  // With 8 chords, rows 0 to 7 are kept, while -1 or a leftover row 8 becomes notFound.
  selRowIndex = row >= 0 && row < myChordSequence->count() ? row : notFound;
  // Told after selRowIndex is set, because the controller may ask this driver for the selected
  // chord.
  if (chordProbabilityController_) chordProbabilityController_->selectionChanged(this);
  Object* inspector = globalInspector();
  QTableWidget* graph = controls_.riemannGraph;
  if (selRowIndex == notFound) {
    if (graph) graph->clearSelection();
    // The inspector is shared, so it is cleared only if it shows a chord of this sequence; an
    // object selected elsewhere stays.
    if (inspector && inspector->respondsTo("patient") &&
        inspector->respondsTo("setSelectedObject:")) {
      const Ref<Object> patient = inspector->perform("patient");
      for (int i = 0; i < myChordSequence->count(); ++i)
        if (patient.get() == myChordSequence->chordAt(i)) {
          inspector->perform("setSelectedObject:", {Ref<Object>()});
          break;
        }
    }
  } else {
    // The graph has a column per chord but may not have been rebuilt for the present sequence;
    // without an item in that column it is left alone.
    if (graph && graph->item(0, static_cast<int>(selRowIndex))) {
      // Without the blocker, setCurrentCell would emit the table's selection signals as if the
      // user had picked the cell.
      const QSignalBlocker quiet(graph);
      graph->setCurrentCell(0, static_cast<int>(selRowIndex));
    }
    if (inspector && inspector->respondsTo("setSelectedObject:"))
      inspector->perform("setSelectedObject:",
                         {Ref<Object>(myChordSequence->chordAt(static_cast<int>(selRowIndex)))});
    // Column 1 still describes the previously selected chord. The flag is down just for this
    // validation, so that column counts as stale, and goes up again below.
    browserValid = false;
    if (b) b->validateVisibleColumns();
  }
  browserValid = true;
}

std::int64_t TonvelOmbretteDriver::browserNumberOfRowsInColumn(ns::Browser*, std::int64_t column) {
  // Column 0 has a row per chord; column 1 has two, the onset and the pitch count of the selected
  // chord. Further columns are empty.
  if (column == 0) return myChordSequence->count();
  return column == 1 ? 2 : 0;
}

void TonvelOmbretteDriver::browserWillDisplayCellAtRowColumn(ns::Browser* b, ns::BrowserCell* cell,
                                                             std::int64_t row,
                                                             std::int64_t column) {
  if (!cell) return;
  if (column == 0) {
    if (row < 0 || row >= myChordSequence->count()) return;
    Chord* chord = myChordSequence->chordAt(static_cast<int>(row));
    // Chords are numbered from 1 on screen, so row 0 reads "1: " and then its pitches.
    cell->setStringValue(std::to_string(row + 1) + ": " + chord->pitchListString());
    cell->setLoaded(true);
    cell->setLeaf(false);
    return;
  }
  // In column 1 the row says which value to show, not which chord: the chord comes from the
  // selection in column 0. Without a valid selection the cell is left untouched.
  const int selected = b ? b->selectedRowInColumn(0) : -1;
  if (column != 1 || selected < 0 || selected >= myChordSequence->count()) return;
  Chord* chord = myChordSequence->chordAt(selected);
  Ref<StringConverter> converter(myConverter());
  if (!converter) converter = ns::make<StringConverter>();
  // Setting the label replaces whatever text the converter held, and the number is then appended
  // to it: a chord of 3 pitches gives "Size:" followed by 3.
  converter->setStringValue(ns::String::with(row == 0 ? "E:" : "Size:").get());
  if (row == 0)
    converter->concatDouble(chord->onset());
  else
    converter->concatInt(chord->pitchCount());
  cell->setStringValue(converter->stringValue()->str());
  cell->setLoaded(true);
  // Chord cells are no leaves because they open column 1; these cells are, and end the browser
  // there.
  cell->setLeaf(true);
}

// One flag answers for all columns, so a change makes the chord list and the details stale
// together.
bool TonvelOmbretteDriver::browserIsColumnValid(ns::Browser*, std::int64_t) const {
  return browserValid;
}
