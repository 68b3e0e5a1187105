// The melodic plug-in on the example score, as the program runs it: the
// MIDI file opened as a document, the built-in plug-in loaded for its
// coordinator, searched by its first step and driven through its window's
// fields, pop-ups and buttons; its data read by a fresh driver, its weight
// saved and loaded back, and the post-load entry of the README.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "Application/PostLoadChain.h"
#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/WeightViews/WeightyView.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/Browser.h"
#include "tests/Application/PlugInRuns.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

using ns::Ref;

// The distinct (onset, pitch) pairs, sorted.
Points distinct(Points points) {
  // unique drops only equal neighbours, so the points must arrive sorted: (0, 60), (0, 60), (1,
  // 62) loses one, while (0, 60), (1, 62), (0, 60) would keep all three.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

class ArcolEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE)); }
  void TearDown() override {
    if (doc) doc->close();
    ns::Bundle::setMainBundle(nullptr);
  }
  // Loads no plug-in itself, but is enough to start a post-load entry: the second test calls only
  // this and then waits for the driver.
  void open() {
    doc = ns::make<VudeDocument>();
    EXPECT_TRUE(doc->initWithContentsOfFileOfType(example(), "Midi"));
    coordinator()->setPrediBase(doc.get());
  }
  Distributor* coordinator() const { return ns::as<Distributor>(doc->distributor()); }
  // Null while no tool is signed in under the key, which the post-load test relies on as it polls.
  // After closeOmbrette() the same key names the next driver loaded.
  OmbretteDriver* arcol() const {
    return ns::as<OmbretteDriver>(coordinator()->toolForKey("Arcol_1"));
  }
  OmbretteDriver* load() {
    coordinator()->newToolsFromLoadingBuiltIn("Arcol.ombrette");
    return arcol();
  }
  template <class Widget>
  static Widget* named(OmbretteDriver& d, const char* name) {
    // Both the object name and the widget type have to match, or findChild gives null. Buttons
    // carry their action's name, such as doCalculateWeight:.
    return d.myWindow()->contentView()->findChild<Widget*>(name);
  }
  static QString text(OmbretteDriver& d, const char* name) {
    return named<QLineEdit>(d, name)->text();
  }
  // Every row of browser column 1, with column 0's first row selected.
  static std::vector<std::string> layerRows(OmbretteDriver& d) {
    auto* b = ns::as<ns::Browser>(d.perform("browser").get());
    b->loadColumnZero();
    // Column 1 lists what belongs to the row selected in column 0, so its rows are counted only
    // after the selection.
    b->userSelectsRowInColumn(0, 0);
    std::vector<std::string> rows;
    for (int i = 0; i < b->numberOfRowsInColumn(1); ++i)
      rows.push_back(b->loadedCellAtRowColumn(i, 1)->stringValue());
    return rows;
  }
  static void expectTheSettings(OmbretteDriver& d) {
    EXPECT_EQ(text(d, "neighbourhood"), "0.5");
    EXPECT_EQ(text(d, "span"), "2");
    EXPECT_EQ(text(d, "cardinality"), "3");
    // Pop-up rows count from 0: rows 3 and 2 are the group and paradigm that the README script
    // passes as 4 and 3.
    EXPECT_EQ(named<QComboBox>(d, "symmetryGroup")->currentIndex(), 3);
    EXPECT_EQ(named<QComboBox>(d, "gestaltParadigm")->currentIndex(), 2);
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  // Refers to panels, so it must be declared after it. Members are destroyed in reverse order,
  // which also releases doc before the panels and defaults it ran with.
  ns::ScopedPanelService scope{panels};
  TemporaryFolder folder;
  Ref<VudeDocument> doc;
};

TEST_F(ArcolEndToEnd, TheExampleGetsMelodicWeightsThatItsDataAndWeightFileKeep) {
  open();
  OmbretteDriver* driver = load();
  ASSERT_NE(driver, nullptr);
  bool ended = false;
  driver->performStepsUntil(1);
  driver->afterSteps([&](const StepsReport&) { ended = true; });
  ASSERT_TRUE(waitFor([&] { return ended; }));
  const Points notes = distinct(foundNotes(*driver));
  EXPECT_GT(notes.size(), 50u);
  ASSERT_NE(driver->weight(), nullptr);
  // The search alone already leaves a weight: one event per distinct note, each valued 0 until the
  // calculation.
  EXPECT_EQ(eventsOf(*driver->weight()), notes);
  for (std::uint32_t i = 0; i < driver->weight()->count(); ++i)
    EXPECT_EQ(driver->weight()->weightAt(i), 0) << i;

  named<QLineEdit>(*driver, "neighbourhood")->setText("0.5");
  named<QLineEdit>(*driver, "span")->setText("2");
  named<QLineEdit>(*driver, "cardinality")->setText("3");
  named<QComboBox>(*driver, "symmetryGroup")->setCurrentIndex(3);
  named<QComboBox>(*driver, "gestaltParadigm")->setCurrentIndex(2);
  for (const char* action : {"doMakeAllMotifs:", "doCalculateMotifWeights:", "doCalculateWeight:"})
    named<QPushButton>(*driver, action)->click();
  EXPECT_TRUE(panels.alerts.empty());
  Weight* w = driver->weight();
  ASSERT_NE(w, nullptr);
  expectACalculatedWeight(*w, "New Weight 2", "Arcol");
  EXPECT_EQ(eventsOf(*w), notes);
  EXPECT_EQ(w->doubleValueOfParameter("Neighbourhood"), 0.5);
  EXPECT_EQ(w->doubleValueOfParameter("Motif length"), 2);
  EXPECT_EQ(w->intValueOfParameter("Motif cardinality"), 3);
  EXPECT_STREQ(w->stringValueOfParameter("Symmetry group"), "Retrograde and inversion");
  EXPECT_STREQ(w->stringValueOfParameter("Gestalt paradigm"), "Rigid");
  const std::vector<std::string> layers = layerRows(*driver);
  ASSERT_EQ(layers.size(), 4u);
  // Copied out now, because w comes from the driver that is closed below.
  const std::vector<double> weights = [&] {
    std::vector<double> v;
    for (std::uint32_t i = 0; i < w->count(); ++i) v.push_back(w->weightAt(i));
    return v;
  }();
  const std::string saved = folder / "melodic.weight";
  panels.saveAnswers.push_back(saved);
  driver->perform("saveWeightAs:", {Ref<ns::Object>()});
  driver->writeOmbretteData();

  // A fresh driver reads the plug-in data: the fields, the browser, the list.
  const Ref<OmbretteDriver> closed(driver);
  driver->closeOmbrette();
  OmbretteDriver* fresh = load();
  ASSERT_NE(fresh, nullptr);
  // closed still owns the first driver, so its address cannot have been used again and unequal
  // pointers prove a new object.
  ASSERT_NE(fresh, closed.get());
  expectTheSettings(*fresh);
  EXPECT_EQ(layerRows(*fresh), layers);

  // The saved weight comes back with its settings and into the view.
  named<QLineEdit>(*fresh, "neighbourhood")->setText("0.25");
  // Two settings are moved away from the saved ones, 0.5 to 0.25 and row 2 to row 0, so the check
  // after loading passes only if the file brings them back.
  named<QComboBox>(*fresh, "gestaltParadigm")->setCurrentIndex(0);
  panels.openAnswers.push_back(saved);
  fresh->perform("loadWeight:", {Ref<ns::Object>()});
  expectTheSettings(*fresh);
  ASSERT_NE(fresh->weight(), nullptr);
  EXPECT_EQ(eventsOf(*fresh->weight()), notes);
  auto* view = ns::as<WeightyView>(fresh->perform("weightView").get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->weightCount(), notes.size());
  const std::string text = fresh->perform("weightTextString")->description();
  EXPECT_EQ(text.rfind("Para 1\tPara 2\tWeight\n", 0), 0u);
  // One line for the header and one for each note, each ended by a line break: 60 notes give 61.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t(notes.size() + 1));
  for (std::uint32_t i = 0; i < fresh->weight()->count(); ++i)
    EXPECT_EQ(fresh->weight()->weightAt(i), weights[i]) << i;
}

TEST_F(ArcolEndToEnd, TheReadmesPostLoadScriptRunsTheThreeSteps) {
  // The command of the README, as its user default.
  const char* script =
      "local d = ombretteDriver local f = d:findPredicatesWindowController() "
      "f:newPressed_(nil) f:doSearch_(nil) "
      "d:setNeighbourhood_span_cardinality_group_paradigm_(0.5, 2, 3, 4, 3) "
      "d:doMakeAllMotifs_(nil) d:doCalculateMotifWeights_(nil) d:doCalculateWeight_(nil)";
  auto actions = ns::Dictionary::mutableDictionary();
  // The key is the plug-in's file name and the value the script to run. The entry has to be in the
  // defaults before open().
  actions->setObjectForKey(ns::String::with(script), ns::String::with("Arcol.ombrette"));
  ns::UserDefaults::standardUserDefaults()->setObjectForKey(actions, PostLoadChain::kDefaultsKey);
  open();
  // Driver and weight appear only as the chain runs, so each is tested for null first. The name is
  // the one the first test expects of a calculated weight.
  ASSERT_TRUE(waitFor([&] {
    OmbretteDriver* d = arcol();
    return d && d->weight() && std::string(d->weight()->nameString()) == "New Weight 2";
  }));
  OmbretteDriver& d = *arcol();
  expectTheSettings(d);
  EXPECT_EQ(eventsOf(*d.weight()), distinct(foundNotes(d)));
  // A weight from the search alone would sum to 0.
  double sum = 0;
  for (std::uint32_t i = 0; i < d.weight()->count(); ++i) sum += d.weight()->weightAt(i);
  EXPECT_GT(sum, 0);
}

}  // namespace
