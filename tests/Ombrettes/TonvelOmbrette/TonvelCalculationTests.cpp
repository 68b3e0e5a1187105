// The harmonic plug-in's calculation from found notes to its weight: the
// steps, the weight and its text, the chords in the browser, and the
// distance control of the Viterbi transitions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTableWidget>
#include <cmath>
#include <numeric>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQChordProbabilityController.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Frameworks/Ombrette/MenuPanels.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"

namespace {

using ns::Ref;

// Three chords: C major, G seventh, C major.
const std::vector<std::pair<double, double>> score = {{0, 60}, {0, 64}, {0, 67}, {1, 55}, {1, 59},
                                                      {1, 62}, {1, 65}, {2, 48}, {2, 64}, {2, 72}};

// Each pair of the score is an onset and a pitch. Ten notes at the onsets 0, 1 and 2 give chords
// of three, four and three notes, and the counts expected in the tests below come from these.
Ref<CompoundPredicate> foundNotes() {
  auto found = listPredicate("Note");
  for (auto [e, h] : score) found->addValue(note(e, h).get());
  return found;
}

// A null answer and an empty text both come out as "", so the tests need not tell them apart.
std::string textOf(OmbretteDriver& driver) {
  const Ref<ns::Object> text = driver.perform("weightTextString");
  return text ? text->description() : "";
}

ns::Browser* browserOf(OmbretteDriver& driver) {
  return ns::as<ns::Browser>(driver.perform("browser").get());
}

// A missing item is told from one with an empty text, since both look alike on the screen.
std::string textAt(const QTableWidget& graph, int row, int column) {
  const QTableWidgetItem* item = graph.item(row, column);
  return item ? item->text().toStdString() : "<none>";
}

// Every cell's text and background, column by column.
std::vector<std::string> cellsOf(const QTableWidget& graph) {
  // Taken before and after a refused change, the two lists show whether anything in the graph was
  // redrawn differently. The colours are included because the red of a start column leaves no
  // trace in the text.
  std::vector<std::string> cells;
  for (int c = 0; c < graph.columnCount(); ++c)
    for (int r = 0; r < graph.rowCount(); ++r) {
      const QTableWidgetItem* item = graph.item(r, c);
      cells.push_back(item ? item->text().toStdString() + "/" +
                                 item->background().color().name().toStdString()
                           : "<none>");
    }
  return cells;
}

std::vector<std::string> rowTitlesOf(const QTableWidget& graph) {
  std::vector<std::string> titles;
  for (int r = 0; r < graph.rowCount(); ++r) {
    const QTableWidgetItem* item = graph.verticalHeaderItem(r);
    titles.push_back(item ? item->text().toStdString() : "<none>");
  }
  return titles;
}

// Searches the plug-in's main window only, not the panels of its menu, and answers the first
// button with the title or null.
QAbstractButton* buttonOf(OmbretteDriver& driver, const char* title) {
  for (auto* b : driver.myWindow()->contentView()->findChildren<QAbstractButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

// The reference that perform answers is gone after this statement, so the result relies on the
// driver keeping its sequence. It must not be used once the driver has closed.
ChordSequence& sequenceOf(OmbretteDriver& driver) {
  return *ns::as<ChordSequence>(driver.perform("chordSequence").get());
}

Ref<ns::Array> numbers(const std::vector<int>& list) {
  auto a = ns::Array::mutableArray();
  for (int n : list) a->addObject(ns::Number::withInt(n));
  return a;
}

// The numbers 0 to n - 1.
Ref<ns::Array> upTo(int n) {
  std::vector<int> list(static_cast<std::size_t>(n));
  std::iota(list.begin(), list.end(), 0);
  return numbers(list);
}

// Only the keys given are in the dictionary. Some tests leave keys out on purpose, to see what the
// plug-in keeps from the space before.
Ref<ns::Dictionary> spaceOf(std::initializer_list<std::pair<const char*, Ref<ns::Array>>> keys) {
  auto d = ns::Dictionary::mutableDictionary();
  for (const auto& [key, value] : keys) d->setObjectForKey(value, ns::String::with(key));
  return d;
}

class TonvelCalculation : public TonvelFixture {
 protected:
  // The plug-in after a whole calculation of the three chords, or null.
  OmbretteDriver* calculated() {
    // A failed load gives null, which the tests check before anything else. The notes have to be
    // set before the calculation, whose first step makes the chords from them.
    OmbretteDriver* driver = loadTonvel();
    if (driver) {
      driver->setFoundPredicates(foundNotes().get());
      driver->perform("doCalculate:", {Ref<ns::Object>()});
    }
    return driver;
  }
};

TEST_F(TonvelCalculation, TheWholeCalculationGivesAWeightPerNote) {
  OmbretteDriver* driver = calculated();
  ASSERT_NE(driver, nullptr);
  Weight* w = driver->weight();
  ASSERT_NE(w, nullptr);
  // Each calculation makes a new weight with the next number, so the tests below read the name to
  // see whether a calculation took place.
  EXPECT_STREQ(w->nameString(), "New Weight 2");
  EXPECT_STREQ(w->ombretteName(), "Tonvel");
  EXPECT_EQ(w->space(), 3);
  ASSERT_EQ(w->count(), score.size());
  std::vector<std::pair<double, double>> points;
  bool someAboveZero = false;
  for (std::uint32_t i = 0; i < w->count(); ++i) {
    // Read through a const reference, so that the const eventAt is the one called.
    const MatrixEvent* e = std::as_const(*w).eventAt(i);
    points.emplace_back(e->doubleValueAtIndex(0), e->doubleValueAtIndex(1));
    EXPECT_TRUE(std::isfinite(w->weightAt(i))) << i;
    someAboveZero |= w->weightAt(i) > 0;
  }
  // The weight has an event order of its own. With both sides sorted, the comparison asks for the
  // same notes, each as often as in the score, in any order.
  std::sort(points.begin(), points.end());
  auto expected = score;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(points, expected);
  EXPECT_TRUE(someAboveZero);
  const std::string text = textOf(*driver);
  // The text is a table of events under a heading line, followed by the list of Riemann functions,
  // whose first line is the first chord's onset.
  EXPECT_EQ(text.rfind("Onset\tPitch\tWeight\n0.00000\t", 0), 0u) << text;
  EXPECT_NE(text.find("\nRiemann Function List\n0.00000\t"), std::string::npos) << text;
  EXPECT_TRUE(driver->dataChanged());

  // The chords stay: a second calculation makes only the new weight.
  driver->perform("doCalculate:", {Ref<ns::Object>()});
  EXPECT_STREQ(driver->weight()->nameString(), "New Weight 3");
  // A weight without events has no text, chords or not.
  driver->perform("newWeight");
  driver->perform("showWeightText");
  EXPECT_EQ(textOf(*driver), "");
  EXPECT_EQ(sequenceOf(*driver).count(), 3);
}

TEST_F(TonvelCalculation, TheBrowserListsTheChordsAndTheSelectedOnesOnsetAndSize) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  ns::Browser* browser = browserOf(*driver);
  ASSERT_NE(browser, nullptr);
  // A search that found nothing gives no chords and no weight text.
  driver->setFoundPredicates(listPredicate("Note").get());
  driver->perform("doMakeChordSequence:", {Ref<ns::Object>()});
  EXPECT_EQ(browser->numberOfRowsInColumn(0), 0);
  EXPECT_EQ(textOf(*driver), "");

  driver->setFoundPredicates(foundNotes().get());
  driver->perform("doMakeChordSequence:", {Ref<ns::Object>()});
  ASSERT_EQ(browser->numberOfRowsInColumn(0), 3);
  // Rows count from 0 and the chords' names from 1, so row 1 begins with "2: ".
  EXPECT_EQ(browser->loadedCellAtRowColumn(1, 0)->stringValue().rfind("2: ", 0), 0u);
  browser->userSelectsRowInColumn(1, 0);
  const Ref<ns::Object> index = driver->perform("selectedChordIndex");
  EXPECT_EQ(ns::as<ns::Number>(index.get())->intValue(), 1);
  // The second column describes the chord selected in the first: its onset and its size. The G
  // seventh is at onset 1 and has four notes.
  ASSERT_EQ(browser->numberOfRowsInColumn(1), 2);
  EXPECT_EQ(browser->loadedCellAtRowColumn(0, 1)->stringValue().rfind("E:1", 0), 0u);
  EXPECT_EQ(browser->loadedCellAtRowColumn(1, 1)->stringValue(), "Size:4");

  // Step 1 again clears the selection.
  driver->perform("doMakeChordSequence:", {Ref<ns::Object>()});
  const Ref<ns::Object> none = driver->perform("selectedChordIndex");
  // The largest 64-bit integer stands for no selection. It does not fit into an int, so it is read
  // as a long long, unlike the valid indexes above.
  EXPECT_EQ(ns::as<ns::Number>(none.get())->longLongValue(), INT64_MAX);
}

TEST_F(TonvelCalculation, TheRiemannGraphShowsEachChordsFunctionInTheRowOfItsTonic) {
  OmbretteDriver* driver = calculated();
  ASSERT_NE(driver, nullptr);
  QTableWidget* graph = widgetOfMenuPanel<QTableWidget>(*driver, "Riemann Graph");
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->columnCount(), 3);
  // Two heading rows, the chord's number and its onset, and then a row for each of the twelve
  // tonalities.
  ASSERT_EQ(graph->rowCount(), 2 + 12);
  int named = 0;
  std::vector<int> tonic(3, -1);  // the tonality each column names, along fifths from 6
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(textAt(*graph, 0, c), std::to_string(c + 1));
    // The chords lie at the onsets 0, 1 and 2, so here the onset is equal to the column's index.
    EXPECT_EQ(textAt(*graph, 1, c), std::to_string(c));
    int shown = 0;
    for (int r = 2; r < graph->rowCount(); ++r)
      if (!graph->item(r, c)->text().isEmpty()) {
        ++shown;
        // Without a number list the rows go down by fifths from tonality 6: the first row is 42
        // mod 12 = 6, the next 35 mod 12 = 11, then 28 mod 12 = 4. From the seventh step on 42 - 7
        // * row is negative, and adding 12 before the second remainder brings it back: the last
        // row gives -35, then -11, then 1.
        tonic[std::size_t(c)] = ((42 - 7 * (r - 2)) % 12 + 12) % 12;
        EXPECT_EQ(graph->item(r, c)->background().color(), QColor(Qt::lightGray));
      }
    // A chord may have no function at all, so a column can be empty, but it never names two.
    EXPECT_LE(shown, 1) << c;
    named += shown;
  }
  EXPECT_GT(named, 0);
  // Choosing a chord in the browser selects its column.
  browserOf(*driver)->userSelectsRowInColumn(2, 0);
  // Only the column counts as the chord; the graph follows the browser here, and a later test goes
  // the other way.
  EXPECT_EQ(graph->currentColumn(), 2);

  // Tonality numbers of another count are refused before anything changes.
  EXPECT_THROW(
      driver->perform("setTonvelSpace:", {spaceOf({{"TonvelGraphTonalityNumbers", upTo(5)}})}),
      ns::Exception);
  // Still null, as before any list was set, so the refused list has not been stored.
  EXPECT_EQ(driver->perform("tonvelGraphTonalityNumbers"), nullptr);
  EXPECT_EQ(graph->columnCount(), 3);
  // Twelve numbers in order put the rows in pitch order.
  driver->perform("setTonvelGraphTonalityNumbers:", {upTo(12)});
  driver->perform("showRiemannGraph");
  int renamed = 0;
  for (int c = 0; c < 3; ++c)
    for (int r = 2; r < graph->rowCount(); ++r)
      if (!graph->item(r, c)->text().isEmpty()) {
        // With the numbers 0 to 11 as the list, a row's place below the headings is its tonality.
        // Each name must therefore have moved to the row of the tonic noted before.
        EXPECT_EQ(r - 2, tonic[std::size_t(c)]) << c;
        ++renamed;
      }
  // The same number of names as before: none was lost or doubled in the move.
  EXPECT_EQ(renamed, named);
}

TEST_F(TonvelCalculation, DistanceFactorAndSliderPositionCorrespond) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  auto cell = [&](const char* name) { return ns::as<ns::Cell>(driver->perform(name).get()); };
  ns::Cell* factor = cell("distanceTextField");
  ns::Cell* position = cell("distanceSliderTextField");
  ASSERT_TRUE(factor && position);
  // At start the slider is halfway: the factor 1.
  EXPECT_EQ(factor->stringValue(), "1");
  EXPECT_EQ(position->stringValue(), "0.5");
  struct Case {
    const char* field;
    const char* typed;
    const char* factor;
    const char* position;
  };
  // Values out of range are brought to the nearest end and both fields show the result: -3 becomes
  // the factor 0, and 7 becomes the position 0.999999. That end is short of 1, where the tangent
  // has no finite value.
  const Case cases[] = {
      {"distanceTextField", "1", "1", "0.5"},
      {"distanceTextField", "-3", "0", "0"},
      {"distanceSliderTextField", "7", "636620", "0.999999"},
      {"distanceSliderTextField", "-1", "0", "0"},
      {"distanceSliderTextField", "0.5", "1", "0.5"},
  };
  for (const Case& c : cases) {
    ns::Cell* sender = cell(c.field);
    sender->setStringValue(c.typed);
    // The sender decides which of the two fields is read; the other one is worked out from it.
    driver->perform("distanceSliderAction:", {Ref<ns::Object>(sender)});
    EXPECT_EQ(factor->stringValue(), c.factor) << c.field << " " << c.typed;
    EXPECT_EQ(position->stringValue(), c.position) << c.field << " " << c.typed;
  }
  // The slider's end is the top position, not 1.
  driver->perform("setLinearDistance:", {ns::Number::withDouble(1.0)});
  EXPECT_EQ(position->stringValue(), "0.999999");
}

TEST_F(TonvelCalculation, RepeatedCalculationsKeepTheChordsAndStepOneRenewsThem) {
  OmbretteDriver* driver = calculated();
  ASSERT_NE(driver, nullptr);
  ChordSequence& chords = sequenceOf(*driver);
  // The old context and the old chord are held for the whole test. If they were freed, a new
  // object could get the same address, and the comparisons after step 1 could then fail although
  // both were renewed.
  const Ref<TQViterbiContext> context(chords.viterbiContext());
  const Ref<Chord> first(chords.chordAt(0));
  ASSERT_NE(context, nullptr);
  driver->perform("doCalculate:", {Ref<ns::Object>()});
  // The same objects, not merely equal ones: a repeated calculation reuses the chords and the
  // context.
  EXPECT_EQ(chords.viterbiContext(), context.get());
  EXPECT_EQ(chords.chordAt(0), first.get());

  // The probability window follows the selection, and step 1 starts it again
  // at the first onset with a new context.
  auto* controller =
      ns::as<TQChordProbabilityController>(driver->perform("chordProbabilityController").get());
  ASSERT_NE(controller, nullptr);
  browserOf(*driver)->userSelectsRowInColumn(2, 0);
  // The selection is moved off 0 first, so that the 0 expected after step 1 really shows a reset.
  EXPECT_EQ(controller->selectedT(), 2);
  driver->perform("doMakeChordSequence:", {Ref<ns::Object>()});
  EXPECT_NE(chords.viterbiContext(), context.get());
  EXPECT_NE(chords.chordAt(0), first.get());
  EXPECT_EQ(controller->selectedT(), 0);
}

TEST_F(TonvelCalculation, TheChordWeightHasAnEventPerChordAndTheSwitchShowsIt) {
  OmbretteDriver* driver = calculated();
  ASSERT_NE(driver, nullptr);
  ChordSequence& chords = sequenceOf(*driver);
  auto* chordWeight = ns::as<Weight>(driver->perform("chordWeight").get());
  ASSERT_NE(chordWeight, nullptr);
  // The chords' weight lies in the space of onsets alone, so its events have one coordinate where
  // the notes' weight has onset and pitch.
  EXPECT_EQ(chordWeight->space(), 1);
  ASSERT_EQ(chordWeight->count(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    // The onsets of the three chords are 0, 1 and 2, the same as the events' indexes.
    EXPECT_EQ(std::as_const(*chordWeight).eventAt(i)->doubleValueAtIndex(0), double(i));
    EXPECT_EQ(chordWeight->weightAt(i), chords.chordAt(int(i))->bestWeight()) << i;
  }
  auto* view = ns::as<WeightView>(driver->perform("weightView").get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->displayedWeight(), driver->weight());
  QAbstractButton* chordSwitch = buttonOf(*driver, "Show chord weight");
  ASSERT_NE(chordSwitch, nullptr);
  chordSwitch->click();
  EXPECT_EQ(view->displayedWeight(), chordWeight);
  // The second click has to bring the note weight back, so the switch must not replace the
  // driver's weight.
  chordSwitch->click();
  EXPECT_EQ(view->displayedWeight(), driver->weight());
}

TEST_F(TonvelCalculation, WithTheSwitchOnEveryDistanceChangeRecalculates) {
  OmbretteDriver* driver = calculated();
  ASSERT_NE(driver, nullptr);
  QAbstractButton* riemann = buttonOf(*driver, "Riemann Logic");
  QAbstractButton* path = buttonOf(*driver, "Best Path");
  ASSERT_TRUE(riemann && path);
  // Nothing is left to calculate.
  EXPECT_FALSE(riemann->isEnabled());
  EXPECT_FALSE(path->isEnabled());
  auto cell = [&](const char* name) { return ns::as<ns::Cell>(driver->perform(name).get()); };
  ns::Cell* factor = cell("distanceTextField");
  ns::Cell* onOff = cell("distanceSliderSwitch");
  auto send = [&](ns::Cell* sender) {
    driver->perform("distanceSliderAction:", {Ref<ns::Object>(sender)});
  };
  // Off: the new factor waits for the path button.
  factor->setStringValue("2");
  send(factor);
  EXPECT_EQ(sequenceOf(*driver).distanceFactor(), 2);
  EXPECT_FALSE(sequenceOf(*driver).isBestPathCalculated);
  EXPECT_TRUE(path->isEnabled());
  EXPECT_FALSE(riemann->isEnabled());
  EXPECT_STREQ(driver->weight()->nameString(), "New Weight 2");
  // Turned on, the switch takes the typed factor and recalculates.
  factor->setStringValue("3");
  onOff->setState(1);
  send(onOff);
  EXPECT_EQ(sequenceOf(*driver).distanceFactor(), 3);
  EXPECT_STREQ(driver->weight()->nameString(), "New Weight 3");
  EXPECT_FALSE(path->isEnabled());
  // With the switch on, the slider's field recalculates too, and the next number in the weight's
  // name is the sign of it.
  cell("distanceSliderTextField")->setStringValue("0.25");
  send(cell("distanceSliderTextField"));
  EXPECT_STREQ(driver->weight()->nameString(), "New Weight 4");
  // Turned off, it does nothing.
  onOff->setState(0);
  send(onOff);
  EXPECT_STREQ(driver->weight()->nameString(), "New Weight 4");
  EXPECT_FALSE(path->isEnabled());
}

TEST_F(TonvelCalculation, SelectingAColumnOfTheGraphSelectsItsChord) {
  OmbretteDriver* driver = calculated();
  ASSERT_NE(driver, nullptr);
  QTableWidget* graph = widgetOfMenuPanel<QTableWidget>(*driver, "Riemann Graph");
  ASSERT_NE(graph, nullptr);
  // The row is of no account; column 1 is the second chord. One selection in the graph has to
  // reach the browser, the selected index and the probability window.
  graph->setCurrentCell(3, 1);
  EXPECT_EQ(browserOf(*driver)->selectedRowInColumn(0), 1);
  const Ref<ns::Object> index = driver->perform("selectedChordIndex");
  EXPECT_EQ(ns::as<ns::Number>(index.get())->intValue(), 1);
  auto* controller =
      ns::as<TQChordProbabilityController>(driver->perform("chordProbabilityController").get());
  EXPECT_EQ(controller->selectedT(), 1);
}

TEST_F(TonvelCalculation, StartColumnsShowTheirEmptyCellsOnRed) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  QTableWidget* graph = widgetOfMenuPanel<QTableWidget>(*driver, "Riemann Graph");
  ASSERT_NE(graph, nullptr);
  // With no locus enabled the path search starts over.
  const Ref<ns::Object> prefs = driver->perform("preferences");
  const Ref<ns::Object> outlets = prefs->perform("outlets");
  auto* loci = ns::as<ns::Matrix>(
      ns::as<ns::Dictionary>(outlets.get())->objectForKey("myFunctionSwitchMatrix"));
  ASSERT_NE(loci, nullptr);
  // The switches are cleared before the calculation, since the path search takes its enabled loci
  // from them.
  for (std::int64_t i = 0; i < loci->numberOfRows(); ++i)
    for (std::int64_t j = 0; j < loci->numberOfColumns(); ++j)
      loci->cellAtRowColumn(i, j)->setState(0);
  driver->setFoundPredicates(foundNotes().get());
  driver->perform("doCalculate:", {Ref<ns::Object>()});
  ns::Array* starts = sequenceOf(*driver).startoverPositions();
  ASSERT_NE(starts, nullptr);
  std::vector<bool> start(3, false);
  for (const auto& s : *starts) {
    const int t = ns::as<ns::Number>(s.get())->intValue();
    // Checked before the value is used as an index into the three flags.
    ASSERT_TRUE(t >= 0 && t < 3) << t;
    start[std::size_t(t)] = true;
  }
  ASSERT_EQ(graph->columnCount(), 3);
  int red = 0;
  for (int c = 0; c < 3; ++c)
    for (int r = 2; r < graph->rowCount(); ++r) {
      const QTableWidgetItem* item = graph->item(r, c);
      // The name has precedence over the start mark: a cell with text is grey even in a start
      // column, and red is left to the empty cells of that column.
      const QColor expected = !item->text().isEmpty() ? Qt::lightGray
                              : start[std::size_t(c)] ? Qt::red
                                                      : Qt::white;
      EXPECT_EQ(item->background().color(), expected) << r << " " << c;
      red += item->background().color() == QColor(Qt::red);
    }
  // Without this the loop would pass on a graph with no start column at all.
  EXPECT_GT(red, 0);
}

TEST_F(TonvelCalculation, GraphKeysAreCheckedAgainstTheTonalitiesTheSpaceLeaves) {
  OmbretteDriver* driver = calculated();
  ASSERT_NE(driver, nullptr);
  QTableWidget* graph = widgetOfMenuPanel<QTableWidget>(*driver, "Riemann Graph");
  ASSERT_NE(graph, nullptr);
  // A number list the graph refuses leaves it as it was.
  const std::vector<std::string> drawn = cellsOf(*graph);
  // The setter takes five numbers without complaint, and the refusal comes only when the graph is
  // shown. The check must precede the first change to the table, or the graph would be left half
  // drawn.
  driver->perform("setTonvelGraphTonalityNumbers:", {upTo(5)});
  EXPECT_THROW(driver->perform("showRiemannGraph"), ns::Exception);
  EXPECT_EQ(cellsOf(*graph), drawn);
  // Null takes the refused list away, so that the following steps do not meet it again.
  driver->perform("setTonvelGraphTonalityNumbers:", {Ref<ns::Object>()});

  auto names = [](std::initializer_list<const char*> list) {
    auto a = ns::Array::mutableArray();
    for (const char* n : list) a->addObject(ns::String::with(n));
    return a;
  };
  // The list of three numbers is right only for the space it comes with. It has to be checked
  // against the three tonalities of the new space and not against the twelve still in place.
  driver->perform("setTonvelSpace:",
                  {spaceOf({{"Tonalities", names({"C", "G", "F"})},
                            {"TonvelGraphTonalityNumbers", upTo(3)},
                            {"TonvelGraphTonalities", names({"C", "G", "F"})}})});
  EXPECT_EQ(sequenceOf(*driver).tonalityCount(), 3);
  // The titles come from the space's graph tonalities and follow the two headings.
  EXPECT_EQ(rowTitlesOf(*graph), (std::vector<std::string>{"Chord #", "Onset", "C", "G", "F"}));
  // A space that names no tonalities keeps the sequence's three.
  driver->perform("setTonvelSpace:",
                  {spaceOf({{"TonvelGraphTonalityNumbers", numbers({2, 1, 0})}})});
  const Ref<ns::Object> kept = driver->perform("tonvelGraphTonalityNumbers");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(ns::as<ns::Array>(kept.get())->count(), 3u);
  EXPECT_EQ(ns::as<ns::Number>(ns::as<ns::Array>(kept.get())->objectAtIndex(0))->intValue(), 2);
  // Twelve refer to tonalities it no longer has: refused, nothing changes.
  const Ref<ns::Object> prefs = driver->perform("preferences");
  const Ref<ns::Object> outlets = prefs->perform("outlets");
  auto* loci = ns::as<ns::Matrix>(
      ns::as<ns::Dictionary>(outlets.get())->objectForKey("myFunctionSwitchMatrix"));
  ASSERT_NE(loci, nullptr);
  // The switch matrix has followed the space down to three columns, so what is checked after the
  // refusal differs from the matrix at the start.
  EXPECT_EQ(loci->numberOfColumns(), 3);
  EXPECT_THROW(
      driver->perform("setTonvelSpace:", {spaceOf({{"Functions", names({"T", "D"})},
                                                   {"TonvelGraphTonalityNumbers", upTo(12)}})}),
      ns::Exception);
  EXPECT_EQ(sequenceOf(*driver).tonalityCount(), 3);
  EXPECT_EQ(sequenceOf(*driver).functionCount(), 6);
  EXPECT_EQ(loci->numberOfRows(), 6);
  // The list installed before the refused space is still in force, with its three numbers.
  EXPECT_EQ(ns::as<ns::Array>(driver->perform("tonvelGraphTonalityNumbers").get())->count(), 3u);
}

}  // namespace
