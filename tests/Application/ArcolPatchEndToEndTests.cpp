// The motif-analysis patch plug-in on the example score, as the program
// runs it: the MIDI file opened as a document, the built-in plug-in loaded
// for its coordinator, its search filling melody table 1, and a calculation
// of everything whose weight puts each tone of a motif at its row's onset
// and pitch, valued by its star's sum; and the same search as the
// document's post-load entry.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <map>

#include "Application/PostLoadChain.h"
#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"
#include "tests/Application/ExampleScoreFixture.h"

namespace {

using ns::Object;
using ns::Ref;

class ArcolPatchEndToEnd : public ExampleScoreFixture {
 protected:
  static OmbretteDriver* patchOf(VudeDocument& doc) { return driverOf(doc, "ArcolPatch_1"); }
  // The window's controls by name, held by the window's controller.
  static Ref<ns::Dictionary> outlets(OmbretteDriver& driver) {
    return ns::as<ns::Dictionary>(driver.perform("windowController")->perform("outlets"));
  }
  static TQTableData& table(OmbretteDriver& driver, const char* view) {
    return *ns::as<TQTableData>(
        ns::as<ns::TableView>(outlets(driver)->objectForKey(view))->dataSource());
  }
  static std::string cellText(TQTableData& t, const char* column, std::int32_t row) {
    return t.objectValueForColumnIdentifierRow(ns::String::with(column).get(), row)->description();
  }
  static void searchOnly(OmbretteDriver& driver) {
    bool ended = false;
    driver.performStepsUntil(1);
    driver.afterSteps([&](const StepsReport&) { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
  }

  ns::log::ScopedSink quiet{[](ns::log::Level, std::string_view) {}};
};

TEST_F(ArcolPatchEndToEnd, TheExampleScoresTonesGetTheirStarsWeights) {
  VudeDocument& doc = open();
  ns::as<Distributor>(doc.distributor())->newToolsFromLoadingBuiltIn("ArcolPatch.ombrette");
  OmbretteDriver* driver = patchOf(doc);
  ASSERT_NE(driver, nullptr);
  searchOnly(*driver);
  TQTableData& melody = table(*driver, "melodyTableView1");
  CompoundPredicate* found = driver->foundPredicates();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(melody.rowCount(), static_cast<std::int32_t>(found->count()));
  EXPECT_EQ(melody.rowCount(), 101);

  const Ref<ns::Dictionary> controls = outlets(*driver);
  ns::Dictionary& window = *controls;
  ns::as<ns::Cell>(window.objectForKey("eScalingTextField1"))->setStringValue("2");
  // The inversions alone: every motif of the others holds more tones than
  // the homology engine takes (16), since the minuet repeats a long phrase.
  Ref<Object> selector(window.objectForKey("motifTransformationSelector"));
  auto* cells = ns::as<ns::Matrix>(selector->perform("buttonMatrix").get());
  auto* presets = ns::as<ns::PopUpButton>(selector->perform("symmetrieMenu").get());
  for (std::size_t i = 0; i < presets->numberOfItems(); ++i)
    if (presets->itemAtIndex(i)->tag() == 1) presets->choose(i);
  for (std::int64_t bit : {0, 1})
    qobject_cast<QAbstractButton*>(cells->cellWithTag(bit)->control())->click();
  EXPECT_EQ(selector->perform("filterBits")->description(), "2");
  qobject_cast<QAbstractButton*>(
      ns::as<ns::Cell>(window.objectForKey("calculateButton"))->control())
      ->click();
  ASSERT_TRUE(panels.alerts.empty()) << panels.alerts.front().message;

  Weight* w = driver->weight();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->nameString(), "no name");
  EXPECT_STREQ(w->ombretteName(), "ArcolPatch");
  EXPECT_EQ(w->space(), 3);
  TQTableData& results = table(*driver, "resultTableView");
  TQTableData& polynom = table(*driver, "polynomTableView");
  ASSERT_EQ(results.rowCount(), 101);
  std::map<std::string, std::string> sums;
  for (std::int32_t r = 1; r < polynom.rowCount(); ++r)
    sums[cellText(polynom, "No", r)] = cellText(polynom, "Sum", r);
  // Row i is tone i; the weight has one event per tone of the complex.
  std::vector<std::tuple<double, double, double>> expected;
  for (std::int32_t r = 0; r < results.rowCount(); ++r) {
    const std::string weightText = cellText(results, "W", r);
    const auto sum = sums.find(std::to_string(r));
    EXPECT_EQ(weightText, sum == sums.end() ? "." : sum->second) << r;
    if (weightText == ".") continue;
    expected.emplace_back(ns::strtodC(cellText(results, "E", r).c_str(), nullptr),
                          ns::strtodC(cellText(results, "H", r).c_str(), nullptr),
                          ns::strtodC(weightText.c_str(), nullptr));
  }
  ASSERT_GT(expected.size(), 10u);
  std::vector<std::tuple<double, double, double>> events;
  for (std::uint32_t i = 0; i < w->count(); ++i)
    events.emplace_back(w->eventAt(i)->doubleValueAtIndex(0), w->eventAt(i)->doubleValueAtIndex(1),
                        w->weightAt(i));
  std::sort(expected.begin(), expected.end());
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, expected);
  // The rows follow the onsets.
  for (std::int32_t r = 1; r < results.rowCount(); ++r)
    EXPECT_LE(ns::strtodC(cellText(results, "E", r - 1).c_str(), nullptr),
              ns::strtodC(cellText(results, "E", r).c_str(), nullptr));
}

TEST_F(ArcolPatchEndToEnd, ThePostLoadEntrySearchesIntoMelodyTableOne) {
  auto actions = ns::Dictionary::mutableDictionary();
  actions->setObjectForKey(ns::Number::withInt(1), ns::String::with("ArcolPatch.ombrette"));
  ns::UserDefaults::standardUserDefaults()->setObjectForKey(actions, PostLoadChain::kDefaultsKey);
  VudeDocument& doc = open();
  ASSERT_TRUE(waitFor([&] {
    OmbretteDriver* d = patchOf(doc);
    return d && !d->isRunningSteps() && table(*d, "melodyTableView1").rowCount() == 101;
  }));
  EXPECT_TRUE(panels.alerts.empty());
}

}  // namespace
