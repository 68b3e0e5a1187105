// The harmonic plug-in on the example score, as the program runs it: the
// MIDI file opened as a document, the built-in plug-in loaded for its
// coordinator and run up to its calculation, by hand and as the document's
// post-load entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "Application/PostLoadChain.h"
#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/CLocale.h"
#include "tests/Application/ExampleScoreFixture.h"
#include "tests/Frameworks/Ombrette/MenuPanels.h"

namespace {

using ns::Ref;

// Onset, pitch and value of every event, in the weight's order.
using ValuedEvents = std::vector<std::tuple<double, double, double>>;
ValuedEvents valuedEventsOf(const Weight& w) {
  ValuedEvents events;
  for (std::uint32_t i = 0; i < w.count(); ++i)
    events.emplace_back(w.eventAt(i)->doubleValueAtIndex(0), w.eventAt(i)->doubleValueAtIndex(1),
                        w.weightAt(i));
  return events;
}

class TonvelEndToEnd : public ExampleScoreFixture {
 protected:
  static OmbretteDriver* tonvelOf(VudeDocument& doc) { return driverOf(doc, "Tonvel_1"); }
  // The harmonic plug-in loaded from the document's menu of built-ins and
  // run to its weight; null when the run did not end well.
  static OmbretteDriver* calculatedFromTheMenu(VudeDocument& doc) {
    ns::as<Distributor>(doc.distributor())->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
    OmbretteDriver* driver = tonvelOf(doc);
    if (!driver) return nullptr;
    bool ended = false;
    StepsReport report;
    driver->performStepsUntil(2);
    driver->afterSteps([&](const StepsReport& r) {
      report = r;
      ended = true;
    });
    const bool done = waitFor([&] { return ended; });
    return done && report.done == 2 && !report.failed ? driver : nullptr;
  }
  // The weight the run gave, checked as the calculation promises it.
  static void expectTheScoresWeight(OmbretteDriver& driver) {
    Weight* w = driver.weight();
    ASSERT_NE(w, nullptr);
    expectACalculatedWeight(*w, "New Weight 2", "Tonvel");
    const Points notes = foundNotes(driver);
    EXPECT_GT(notes.size(), 50u);
    EXPECT_EQ(eventsOf(*w), notes);
    // The theory settings it was made with.
    EXPECT_STREQ(w->stringValueOfParameter("Pitch Reference"), "60");
    EXPECT_STREQ(w->stringValueOfParameter("Method"), "1");
    EXPECT_NE(w->stringValueOfParameter("Noll Profile Matrix"), nullptr);
    // The chord sequence travels with it only when the settings ask.
    EXPECT_EQ(w->parameterObject(), nullptr);
    const Ref<ns::Object> text = driver.perform("weightTextString");
    EXPECT_EQ(text->description().rfind("Onset\tPitch\tWeight\n", 0), 0u);
    // The Riemann graph has a column per chord of the browser.
    const Ref<ns::Object> browser = driver.perform("browser");
    const int chords = ns::as<ns::Browser>(browser.get())->numberOfRowsInColumn(0);
    EXPECT_GT(chords, 10);
    QTableWidget* graph = widgetOfMenuPanel<QTableWidget>(driver, "Riemann Graph");
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->columnCount(), chords);
    // Its rows are named by their keys, in fifths from F#.
    QStringList rows;
    for (int r = 0; r < graph->rowCount(); ++r) rows << graph->verticalHeaderItem(r)->text();
    EXPECT_EQ(rows, QStringList({"Chord #", "Onset", "F#", "B", "E", "A", "D", "G", "C", "F", "A#",
                                 "D#", "G#", "C#"}));
  }
};

TEST_F(TonvelEndToEnd, TheExampleScoreGetsAHarmonicWeightThatTheDocumentKeeps) {
  VudeDocument& doc = open();
  OmbretteDriver* driver = calculatedFromTheMenu(doc);
  ASSERT_NE(driver, nullptr);
  expectTheScoresWeight(*driver);
  EXPECT_TRUE(panels.alerts.empty());

  driver->writeOmbretteData();
  EXPECT_EQ(doc.weightForKey("Tonvel_1"), driver->weight());
}

TEST_F(TonvelEndToEnd, TheCalculationsAreCountedInWholeNumbers) {
  VudeDocument& doc = open();
  ns::as<Distributor>(doc.distributor())->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
  OmbretteDriver* driver = tonvelOf(doc);
  ASSERT_NE(driver, nullptr);
  // A wider window of the local search: millions of calculations.
  const Ref<ns::Object> prefs = driver->perform("preferences");
  const Ref<ns::Object> outlets = prefs->perform("outlets");
  auto cell = [&](const char* name) {
    return ns::as<ns::Cell>(ns::as<ns::Dictionary>(outlets.get())->objectForKey(name));
  };
  cell("myCausalCardField")->setStringValue("2");
  cell("myFinalCardField")->setStringValue("1");
  bool searched = false;
  driver->performStepsUntil(1);
  driver->afterSteps([&](const StepsReport&) { searched = true; });
  ASSERT_TRUE(waitFor([&] { return searched; }));
  driver->perform("doMakeChordSequence:", {Ref<ns::Object>()});
  driver->perform("doCalculateRiemannLogic:", {Ref<ns::Object>()});
  QLineEdit* field = nullptr;
  for (auto* form : driver->myWindow()->widget()->findChildren<QFormLayout*>())
    for (int row = 0; row < form->rowCount(); ++row)
      if (auto* label =
              qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)
                                        ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                        : nullptr);
          label && label->text() == "Calculations:")
        field = qobject_cast<QLineEdit*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
  ASSERT_NE(field, nullptr);
  const Ref<ns::Object> sequence = driver->perform("chordSequence");
  const double calculations = ns::as<ChordSequence>(sequence.get())->approxCalculations();
  EXPECT_GT(calculations, 1e6);
  EXPECT_EQ(field->text().toStdString(), ns::format("%.0f", calculations));
}

TEST_F(TonvelEndToEnd, ThePostLoadEntryGivesTheSameWeight) {
  auto actions = ns::Dictionary::mutableDictionary();
  actions->setObjectForKey(ns::Number::withInt(2), ns::String::with("Tonvel.ombrette"));
  ns::UserDefaults::standardUserDefaults()->setObjectForKey(actions, PostLoadChain::kDefaultsKey);
  VudeDocument& doc = open();
  ASSERT_TRUE(waitFor([&] {
    OmbretteDriver* d = tonvelOf(doc);
    return d && d->weight() && !d->isRunningSteps() &&
           std::string(d->weight()->nameString()) == "New Weight 2";
  }));
  expectTheScoresWeight(*tonvelOf(doc));
  // The same events and values as the plug-in menu's calculation.
  ns::UserDefaults::standardUserDefaults()->removeObjectForKey(PostLoadChain::kDefaultsKey);
  OmbretteDriver* byMenu = calculatedFromTheMenu(open());
  ASSERT_NE(byMenu, nullptr);
  const ValuedEvents menu = valuedEventsOf(*byMenu->weight());
  const ValuedEvents postLoad = valuedEventsOf(*tonvelOf(doc)->weight());
  ASSERT_EQ(postLoad.size(), menu.size());
  for (std::size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(postLoad[i], menu[i]) << i;
}

}  // namespace
