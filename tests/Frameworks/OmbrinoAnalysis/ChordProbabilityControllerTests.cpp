#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQChordProbabilityController.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

// The global inspector of the stand-in coordinator.
class StandInInspector : public ns::Object {
  NS_CLASS(StandInInspector)
 public:
  void setSelectedObject(ns::Object* o) {
    selected = o;
    ++calls;
  }
  ns::Ref<ns::Object> selected;
  int calls = 0;
};

// The link between driver and inspector: the driver returns it as its distributor, and its
// globalInspector receives the selected object.
class StandInDistributor : public ns::Object {
  NS_CLASS(StandInDistributor)
 public:
  ns::Object* globalInspector() { return inspector.get(); }
  ns::Ref<StandInInspector> inspector = ns::make<StandInInspector>();
};

// The harmonic driver as the window sees it: its sequence with a Viterbi
// context, its chord selection (which it reports back to the window, as the
// plug-in does) and the calculation.
class StandInDriver : public ns::Object {
  NS_CLASS(StandInDriver)
 public:
  ChordSequence* chordSequence() { return sequence.get(); }
  std::int64_t selectedChordIndex() { return selected; }
  // The index is stored before the window is told, so a window that asks for selectedChordIndex
  // during the callback gets the new value. The count lets a test detect a selection that is sent
  // twice.
  void selectChordAtIndex(std::int64_t i) {
    selected = i;
    ++selections;
    if (window) window->selectionChanged(this);
  }
  // The path is calculated before the window refreshes, so updateAll already finds the results.
  void doCalculate(ns::Object* sender) {
    ++calculations;
    calculatedWith = sender;
    sequence->calcBestPath();
    if (window) window->updateAll();
  }
  ns::Object* distributor() { return coordinator.get(); }

  ns::Ref<ChordSequence> sequence;
  // A plain pointer, so the driver does not keep the window alive. It is null until SetUp links
  // the two, hence the checks before each callback.
  TQChordProbabilityController* window = nullptr;
  std::int64_t selected = -1;
  int selections = 0, calculations = 0;
  // Starts as a number and not null, so that a test can tell a null sender passed on by the window
  // from a calculation that never ran.
  ns::Ref<ns::Object> calculatedWith = ns::Number::withInt(0);
  ns::Ref<StandInDistributor> coordinator = ns::make<StandInDistributor>();
};

}  // namespace

NS_REGISTER_CLASS_WITH(StandInInspector, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setSelectedObject:", &StandInInspector::setSelectedObject);
})
NS_REGISTER_CLASS_WITH(StandInDistributor, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "globalInspector", &StandInDistributor::globalInspector);
})
NS_REGISTER_CLASS_WITH(StandInDriver, ns::Object, 0, [](ns::Class& c) {
  // The class is local to this file, so the window cannot know its type and has to find these
  // methods by their operation names.
  NS_OPERATION(c, "chordSequence", &StandInDriver::chordSequence);
  NS_OPERATION(c, "selectedChordIndex", &StandInDriver::selectedChordIndex);
  NS_OPERATION(c, "selectChordAtIndex:", &StandInDriver::selectChordAtIndex);
  NS_OPERATION(c, "doCalculate:", &StandInDriver::doCalculate);
  NS_OPERATION(c, "distributor", &StandInDriver::distributor);
})

namespace {

std::vector<std::string> itemsOf(const ns::ComboBox& box) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < box.numberOfItems(); ++i)
    items.push_back(box.itemObjectValueAtIndex(i));
  return items;
}

// A window over a driver whose sequence has n chords, made and handed over
// as the plug-in does after making chords.
class ChordProbabilityWindow : public ::testing::Test {
 protected:
  // The order matters: the Riemann logic runs on the new sequence before the context is made and
  // given its probabilities, and the window receives the finished engine before it refreshes.
  void makeChords(int n) {
    std::vector<ChordNotes> chords;
    // Chords differ from their neighbours but repeat every three: 60 64 67, then 61 65 67, then 62
    // 66 67, then the first again.
    for (int i = 0; i < n; ++i) chords.push_back({double(i), {60.0 + i % 3, 64.0 + i % 3, 67.0}});
    driver->sequence = sequenceOf(chords);
    driver->sequence->generateRiemannLogic();
    auto context = driver->sequence->makeViterbiContextUseLevelMatrix(true);
    driver->sequence->addProbabilitiesToViterbiContext(context.get());
    driver->sequence->setViterbiContext(context.get());
    window->setViterbi(context->viterbi.get());
    window->setValuesForNewViterbi();
    window->updateAll();
  }
  // Needs makeChords first, since the window has no engine to dereference until setViterbi is
  // called.
  TQViterbi& engine() { return *window->viterbi(); }
  std::string cell(int row, int column) {
    return window->probabilityMatrix()->cellAtRowColumn(row, column)->stringValue();
  }
  // Mode 1 shows Riemann values, 2 the custom factors and 3 the deltas; the levels appear without
  // a call to this. One radio cell is switched on and the others off, then the window is notified
  // by hand with the matrix as sender.
  void showMode(int mode) {
    for (int k = 0; k < 4; ++k)
      window->definitionsResultsRadioMatrix()->cellAtRowColumn(0, k)->setState(k == mode);
    window->selectionChanged(window->definitionsResultsRadioMatrix());
  }

  // Links both directions before each test. The driver has no sequence yet at this point.
  void SetUp() override {
    window->setTonvelOmbretteDriver(driver.get());
    driver->window = window.get();
  }

  ns::Ref<TQChordProbabilityController> window =
      TQChordProbabilityController::newInstanceWithDefaultNib();
  ns::Ref<StandInDriver> driver = ns::make<StandInDriver>();
};

}  // namespace

TEST_F(ChordProbabilityWindow, FollowsTheEngineFromChordsToPath) {
  ASSERT_TRUE(window->window());
  EXPECT_EQ(window->window()->title(), "Viterbi Settings");
  EXPECT_TRUE(tqTitledScrollView(*window->probabilityMatrix()));
  EXPECT_EQ(window->selectedT(), -1);

  // After the chords: the levels of the first chord, no onsets listed.
  makeChords(4);
  EXPECT_EQ(window->selectedT(), 0);
  const Chord& first = *driver->sequence->chordAt(0);
  // Locus l is at row l / 12, column l % 12, so 35 is row 2, column 11. Steps of 5 reach every row
  // and every column without reading all 72 cells.
  for (int l = 0; l < 72; l += 5)
    EXPECT_EQ(cell(l / 12, l % 12), ns::format("%-3.3f", first.levelAtLocus(l)));
  EXPECT_TRUE(window->probabilityMatrix()->widget()->isEnabled());
  EXPECT_EQ(window->allOnsetsComboBox()->numberOfItems(), 0u);

  // After the path every processed onset is listed, the first selected.
  window->recalculatePressed(nullptr);
  EXPECT_EQ(driver->calculations, 1);
  EXPECT_FALSE(driver->calculatedWith);
  EXPECT_TRUE(driver->sequence->isBestPathCalculated);
  EXPECT_EQ(itemsOf(*window->allOnsetsComboBox()), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(window->allOnsetsComboBox()->indexOfSelectedItem(), 0u);
  EXPECT_EQ(window->restrictedOnsetsComboBox()->numberOfItems(), 0u);

  // Riemann values are shown read only; delta rows only for onsets that keep one.
  showMode(1);
  EXPECT_EQ(cell(0, 0), ns::format("%-3.3f", first.riemannAtLocus(0)));
  EXPECT_FALSE(window->probabilityMatrix()->widget()->isEnabled());
  showMode(3);
  // Onset 1 is still selected but is not in this list, so the cells read invalid until a listed
  // onset is entered.
  EXPECT_EQ(itemsOf(*window->allOnsetsComboBox()), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(cell(0, 0), "invalid");
  window->allOnsetsComboBox()->enterText("4");
  // Row 2, column 3 is entry 2 * 12 + 3 = 27, and the typed 4 is t = 3.
  EXPECT_EQ(cell(2, 3), ns::format("%-3.3f", engine().deltaAtT(3)[27]));
}

TEST_F(ChordProbabilityWindow, TypedOnsetsSnapDownToAListedOne) {
  makeChords(9);
  window->recalculatePressed(nullptr);
  showMode(2);
  // Restricting t = 0, 2 and 8 leaves gaps in the second list, which the typed onsets below have
  // to snap across.
  for (int t : {0, 2, 8}) {
    window->allOnsetsComboBox()->enterText(std::to_string(t + 1));
    window->restrictOnsetPressed(nullptr);
  }
  ns::ComboBox& restricted = *window->restrictedOnsetsComboBox();
  EXPECT_EQ(itemsOf(restricted), (std::vector<std::string>{"1", "3", "9"}));
  struct Case {
    const char* typed;
    std::int64_t t;
    const char* shown;
  } cases[] = {
      {"7", 2, "3"}, {"9", 8, "9"}, {"0", -1, "invalid"}, {"12", 8, "9"}, {"x", -1, "invalid"}};
  // 7 is not listed and falls back to 3, which is t = 2. 12 is past the end and gives 9. Nothing
  // is listed at or below 0, and x is no number, so both give -1. The 12 between them moves the
  // selection to 8 again, so x has to clear it anew.
  for (const Case& c : cases) {
    restricted.enterText(c.typed);
    EXPECT_EQ(window->selectedT(), c.t) << c.typed;
    EXPECT_EQ(restricted.stringValue(), c.shown) << c.typed;
    EXPECT_EQ(driver->selected, c.t) << c.typed;
  }
}

TEST_F(ChordProbabilityWindow, FactorColumnsAreRestrictedEditedAndFreed) {
  makeChords(3);
  window->recalculatePressed(nullptr);
  showMode(2);
  window->allOnsetsComboBox()->enterText("2");
  // An onset without a restriction has no factor column, so there is nothing to show or edit and
  // only the restrict button is enabled.
  EXPECT_EQ(cell(0, 0), "invalid");
  EXPECT_EQ(cell(5, 11), "invalid");
  EXPECT_TRUE(window->restrictOnsetButton()->isEnabled());
  EXPECT_FALSE(window->probabilityMatrix()->widget()->isEnabled());
  EXPECT_FALSE(window->setAllEntriesToDefaultButton()->isEnabled());

  window->restrictOnsetButton()->click();
  // Restricting creates the column filled with zeros, which makes the cells editable.
  EXPECT_EQ(cell(3, 4), "0.000");
  EXPECT_TRUE(window->probabilityMatrix()->widget()->isEnabled());
  EXPECT_FALSE(window->restrictOnsetButton()->isEnabled());
  EXPECT_EQ(itemsOf(*window->restrictedOnsetsComboBox()), (std::vector<std::string>{"2"}));
  EXPECT_EQ(window->restrictedOnsetsComboBox()->indexOfSelectedItem(), 0u);

  auto* edit =
      qobject_cast<QLineEdit*>(window->probabilityMatrix()->cellAtRowColumn(1, 2)->control());
  ASSERT_TRUE(edit);
  edit->setText("0.25");
  // Qt does not emit editingFinished for setText, so the test sends it to commit the edit. Row 1,
  // column 2 is factor 14.
  emit edit->editingFinished();
  EXPECT_EQ(engine().customFactors[1][14], 0.25);
  window->defaultValueTextField()->setText("0.5");
  window->setAllEntriesToDefaultButton()->click();
  // The default replaces the whole column, including the 0.25 just edited and the last entry, 71.
  EXPECT_EQ(engine().customFactors[1][14], 0.5);
  EXPECT_EQ(engine().customFactors[1][71], 0.5);
  EXPECT_EQ(cell(5, 11), "0.500");

  window->unrestrictOnsetButton()->click();
  // Freeing an onset empties its column, so the factors are discarded and not merely hidden.
  EXPECT_TRUE(engine().customFactors[1].empty());
  EXPECT_EQ(window->restrictedOnsetsComboBox()->numberOfItems(), 0u);
  EXPECT_EQ(cell(1, 2), "invalid");
}

TEST_F(ChordProbabilityWindow, EditsFindTheirRowAgainAndStayWithinIt) {
  makeChords(2);
  window->allOnsetsComboBox()->setStringValue("");
  driver->selectChordAtIndex(1);
  EXPECT_EQ(window->selectedT(), 1);
  // The action is called by hand after the cell text is set. The value has to land in the chord
  // selected through the driver, at t = 1.
  window->probabilityMatrix()->cellAtRowColumn(0, 3)->setStringValue("0.25");
  window->probabilityMatrixChanged(nullptr);
  EXPECT_EQ(driver->sequence->chordAt(1)->levelAtLocus(3), 0.25);

  // The driver makes fewer chords: the old onset has no row any more.
  auto fewer = sequenceOf({{0, {60, 64, 67}}});
  driver->sequence = fewer;
  window->updateDataAndViews();
  EXPECT_EQ(cell(0, 3), "invalid");
  window->probabilityMatrix()->cellAtRowColumn(0, 3)->setStringValue("0.75");
  window->probabilityMatrixChanged(nullptr);
  window->setAllEntriesToDefaultPressed(nullptr);
  // Both writes must be dropped. Had either fallen back to the remaining chord, its locus 3 would
  // no longer be 0.
  EXPECT_EQ(fewer->chordAt(0)->levelAtLocus(3), 0);

  // A matrix larger than the row writes only the row's entries.
  driver->selectChordAtIndex(0);
  // A seventh row gives 84 cells for 72 levels. Cell (6, 0) is entry 72, the first without a
  // value, and writing back must not lengthen the level matrix.
  window->probabilityMatrix()->addRow();
  window->updateViewsWithData();
  EXPECT_EQ(cell(6, 0), "invalid");
  window->probabilityMatrixChanged(nullptr);
  EXPECT_EQ(fewer->chordAt(0)->levelMatrix().size(), 72u);
}

TEST_F(ChordProbabilityWindow, SelectionsGoBothWaysOnce) {
  makeChords(4);
  window->recalculatePressed(nullptr);
  window->setUpdateInspector(true);
  window->allOnsetsComboBox()->enterText("3");
  EXPECT_EQ(driver->selected, 2);
  // The driver's echo met the guard: one selection, no second refresh loop.
  EXPECT_EQ(driver->selections, 1);
  EXPECT_EQ(driver->coordinator->inspector->selected.get(), driver->sequence->chordAt(2));

  // Set directly and not through selectChordAtIndex, so the window learns of it only from the next
  // call. This tests the direction from driver to window.
  driver->selected = 1;
  window->selectionChanged(driver.get());
  EXPECT_EQ(window->selectedT(), 1);
  EXPECT_EQ(window->allOnsetsComboBox()->stringValue(), "2");
  // An index of -1 has to clear everything that follows the selection: the combo box, the
  // inspector's object and the cells.
  driver->selected = -1;
  window->selectionChanged(driver.get());
  EXPECT_EQ(window->selectedT(), -1);
  EXPECT_EQ(window->allOnsetsComboBox()->indexOfSelectedItem(), ns::NotFound);
  EXPECT_FALSE(driver->coordinator->inspector->selected);
  EXPECT_EQ(cell(0, 0), "invalid");
}

TEST_F(ChordProbabilityWindow, BlocksConvertCellTexts) {
  makeChords(1);
  EXPECT_EQ(window->displayStringForDoubleIndex(0.5, 0), "0.500");
  EXPECT_EQ(window->doubleForDisplayStringIndex("0.25", 0), 0.25);
  // Writes the value and its index as value@index, so a cell shows which entry it was asked for.
  window->setDisplayStringForDoubleIndexBlock(ns::make<RecordingBlock>(3, [](ns::Args a) {
    return ns::Ref<ns::Object>(
        ns::String::with(ns::format("%g@%g", ns::as<ns::Number>(a[0].get())->doubleValue(),
                                    ns::as<ns::Number>(a[1].get())->doubleValue())));
  }));
  // Ignores the cell text and returns the index divided by 100, so the stored level can only come
  // from this block. The third argument is the window itself.
  window->setDoubleForDisplayStringIndexBlock(ns::make<RecordingBlock>(3, [this](ns::Args a) {
    EXPECT_EQ(a[2].get(), window.get());
    return ScriptBlock::number(ns::as<ns::Number>(a[1].get())->doubleValue() / 100);
  }));
  window->updateViewsWithData();
  EXPECT_EQ(cell(0, 1), ns::format("%g@1", driver->sequence->chordAt(0)->levelAtLocus(1)));
  window->probabilityMatrixChanged(nullptr);
  // Cell 13, at row 1, column 1, is written back as 13 / 100, which shows that the index counts
  // through the rows.
  EXPECT_EQ(driver->sequence->chordAt(0)->levelAtLocus(13), 0.13);
}
