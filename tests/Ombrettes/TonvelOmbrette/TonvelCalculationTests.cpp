// The harmonic plug-in's calculation from found notes to its weight: the
// steps, the weight and its text, the chords in the browser, and the
// distance control of the Viterbi transitions.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <cmath>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"

namespace {

using ns::Ref;

// Three chords: C major, G seventh, C major.
const std::vector<std::pair<double, double>> score = {{0, 60}, {0, 64}, {0, 67}, {1, 55}, {1, 59},
                                                      {1, 62}, {1, 65}, {2, 48}, {2, 64}, {2, 72}};

Ref<CompoundPredicate> foundNotes() {
  auto found = listPredicate("Note");
  for (auto [e, h] : score) found->addValue(note(e, h).get());
  return found;
}

std::string textOf(OmbretteDriver& driver) {
  const Ref<ns::Object> text = driver.perform("weightTextString");
  return text ? text->description() : "";
}

ns::Browser* browserOf(OmbretteDriver& driver) {
  return ns::as<ns::Browser>(driver.perform("browser").get());
}

QTableWidget* graphOf(OmbretteDriver& driver) {
  ns::Menu* menu = driver.ombretteMenu();
  for (std::size_t i = 0; i < menu->numberOfItems(); ++i)
    if (menu->itemAtIndex(i)->title() == "Riemann Graph")
      if (auto* panel = ns::as<ns::Window>(menu->itemAtIndex(i)->target()))
        return panel->contentView()->findChild<QTableWidget*>();
  return nullptr;
}

std::string textAt(const QTableWidget& graph, int row, int column) {
  const QTableWidgetItem* item = graph.item(row, column);
  return item ? item->text().toStdString() : "<none>";
}

using TonvelCalculation = TonvelFixture;

TEST_F(TonvelCalculation, TheWholeCalculationGivesAWeightPerNote) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  driver->setFoundPredicates(foundNotes().get());
  driver->perform("doCalculate:", {Ref<ns::Object>()});
  Weight* w = driver->weight();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->nameString(), "New Weight 2");
  EXPECT_STREQ(w->ombretteName(), "Tonvel");
  EXPECT_EQ(w->space(), 3);
  ASSERT_EQ(w->count(), score.size());
  std::vector<std::pair<double, double>> points;
  bool someAboveZero = false;
  for (std::uint32_t i = 0; i < w->count(); ++i) {
    const MatrixEvent* e = std::as_const(*w).eventAt(i);
    points.emplace_back(e->doubleValueAtIndex(0), e->doubleValueAtIndex(1));
    EXPECT_TRUE(std::isfinite(w->weightAt(i))) << i;
    someAboveZero |= w->weightAt(i) > 0;
  }
  std::sort(points.begin(), points.end());
  auto expected = score;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(points, expected);
  EXPECT_TRUE(someAboveZero);
  const std::string text = textOf(*driver);
  EXPECT_EQ(text.rfind("Onset\tPitch\tWeight\n0.00000\t", 0), 0u) << text;
  EXPECT_NE(text.find("\nRiemann Function List\n0.00000\t"), std::string::npos) << text;
  EXPECT_TRUE(driver->dataChanged());

  // The chords stay: a second calculation makes only the new weight.
  driver->perform("doCalculate:", {Ref<ns::Object>()});
  EXPECT_STREQ(driver->weight()->nameString(), "New Weight 3");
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
  EXPECT_EQ(browser->loadedCellAtRowColumn(1, 0)->stringValue().rfind("2: ", 0), 0u);
  browser->userSelectsRowInColumn(1, 0);
  const Ref<ns::Object> index = driver->perform("selectedChordIndex");
  EXPECT_EQ(ns::as<ns::Number>(index.get())->intValue(), 1);
  ASSERT_EQ(browser->numberOfRowsInColumn(1), 2);
  EXPECT_EQ(browser->loadedCellAtRowColumn(0, 1)->stringValue().rfind("E:1", 0), 0u);
  EXPECT_EQ(browser->loadedCellAtRowColumn(1, 1)->stringValue(), "Size:4");

  // Step 1 again clears the selection.
  driver->perform("doMakeChordSequence:", {Ref<ns::Object>()});
  const Ref<ns::Object> none = driver->perform("selectedChordIndex");
  EXPECT_EQ(ns::as<ns::Number>(none.get())->longLongValue(), INT64_MAX);
}

TEST_F(TonvelCalculation, TheRiemannGraphShowsEachChordsFunctionInTheRowOfItsTonic) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  QTableWidget* graph = graphOf(*driver);
  ASSERT_NE(graph, nullptr);
  driver->setFoundPredicates(foundNotes().get());
  driver->perform("doCalculate:", {Ref<ns::Object>()});
  ASSERT_EQ(graph->columnCount(), 3);
  ASSERT_EQ(graph->rowCount(), 2 + 12);
  int named = 0;
  std::vector<int> tonic(3, -1);  // the tonality each column names, along fifths from 6
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(textAt(*graph, 0, c), std::to_string(c + 1));
    EXPECT_EQ(textAt(*graph, 1, c), std::to_string(c));
    int shown = 0;
    for (int r = 2; r < graph->rowCount(); ++r)
      if (!graph->item(r, c)->text().isEmpty()) {
        ++shown;
        tonic[std::size_t(c)] = ((42 - 7 * (r - 2)) % 12 + 12) % 12;
        EXPECT_EQ(graph->item(r, c)->background().color(), QColor(Qt::lightGray));
      }
    EXPECT_LE(shown, 1) << c;
    named += shown;
  }
  EXPECT_GT(named, 0);
  // Choosing a chord in the browser selects its column.
  browserOf(*driver)->userSelectsRowInColumn(2, 0);
  EXPECT_EQ(graph->currentColumn(), 2);

  // Tonality numbers of another count are refused before anything changes.
  const auto space = [](std::size_t n) {
    auto numbers = ns::Array::mutableArray();
    for (std::size_t i = 0; i < n; ++i) numbers->addObject(ns::Number::withInt(int(i)));
    auto d = ns::Dictionary::mutableDictionary();
    d->setObjectForKey(numbers, ns::String::with("TonvelGraphTonalityNumbers"));
    return d;
  };
  EXPECT_THROW(driver->perform("setTonvelSpace:", {space(5)}), ns::Exception);
  EXPECT_EQ(driver->perform("tonvelGraphTonalityNumbers"), nullptr);
  EXPECT_EQ(graph->columnCount(), 3);
  // Twelve numbers in order put the rows in pitch order.
  driver->perform("setTonvelGraphTonalityNumbers:",
                  {space(12)->objectForKey("TonvelGraphTonalityNumbers")});
  driver->perform("showRiemannGraph");
  int renamed = 0;
  for (int c = 0; c < 3; ++c)
    for (int r = 2; r < graph->rowCount(); ++r)
      if (!graph->item(r, c)->text().isEmpty()) {
        EXPECT_EQ(r - 2, tonic[std::size_t(c)]) << c;
        ++renamed;
      }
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
    driver->perform("distanceSliderAction:", {Ref<ns::Object>(sender)});
    EXPECT_EQ(factor->stringValue(), c.factor) << c.field << " " << c.typed;
    EXPECT_EQ(position->stringValue(), c.position) << c.field << " " << c.typed;
  }
  // The slider's end is the top position, not 1.
  driver->perform("setLinearDistance:", {ns::Number::withDouble(1.0)});
  EXPECT_EQ(position->stringValue(), "0.999999");
}

}  // namespace
