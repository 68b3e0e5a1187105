// Drivers of a real plug-in bundle, loaded by a document's own coordinator:
// key, document binding and title, which calculation step 2 sends, and a
// document closed while one of its drivers calculates.
#include <gtest/gtest.h>

#include <QApplication>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

const std::string bundle = std::string(TQ_DRIVER_BUNDLES) + "/CalcDrivers.ombrette";

// The log the plug-in's drivers keep in their dictionary under "calls". A driver that has logged
// nothing gives an empty list.
std::vector<std::string> callsOf(OmbretteDriver& driver) {
  std::vector<std::string> calls;
  if (auto* list = ns::as<ns::Array>(driver.generalPurposeDictionary()->objectForKey("calls")))
    for (const auto& c : *list) calls.push_back(c->description());
  return calls;
}

// Members go in reverse order, so the tools and the document are released before the panels and
// defaults they may still use.
class DriverBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    document = ns::make<PrediBaseDocument>();
    coordinator = ns::as<Distributor>(document->distributor());
    // Set before the bundle is loaded, because the drivers are expected to come up already bound
    // to this document.
    coordinator->setPrediBase(document.get());
    tools = coordinator->newToolsFromLoadingFileName(bundle);
  }
  // After the test whose calculation closes the document, this is a second close.
  void TearDown() override { document->close(); }
  OmbretteDriver* driver(const std::string& key) const {
    return ns::as<OmbretteDriver>(tools->objectForKey(key));
  }
  // The steps run from the event loop, not inside performStepsUntil, so tests must call this
  // before looking at results. The fixed number of rounds lets a driver that never finishes fail a
  // check instead of hanging the test.
  static void settle() {
    for (int i = 0; i < 30; ++i) QApplication::processEvents();
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  ns::Ref<PrediBaseDocument> document;
  Distributor* coordinator = nullptr;
  ns::Ref<ns::Dictionary> tools;
};

TEST_F(DriverBundle, EveryDriverSignsInBoundToTheDocument) {
  ASSERT_TRUE(tools);
  EXPECT_EQ(tools->count(), 4u);
  for (const char* key : {"Calc_1", "CalcWeight_1", "CalcBoth_1", "CalcNeither_1"}) {
    OmbretteDriver* d = driver(key);
    ASSERT_NE(d, nullptr) << key;
    EXPECT_EQ(coordinator->toolForKey(key), d);
    EXPECT_EQ(d->prediBase(), document.get());
    EXPECT_EQ(d->myWindow()->title(), std::string(key) + " (" + document->displayName() + ")");
    EXPECT_EQ(d->tabView()->numberOfTabViewItems(), 2);
  }
}

TEST_F(DriverBundle, StepTwoSendsTheCalculationEachDriverDefines) {
  // CalcBoth_1 must log doCalculate: alone, without the weight variant. CalcNeither_1 logs
  // nothing, yet its steps must still come to an end.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Calc_1", {"doCalculate:", "returned"}},
      {"CalcWeight_1", {"doCalculateWeight:", "returned"}},
      {"CalcBoth_1", {"doCalculate:", "returned"}},
      {"CalcNeither_1", {}},
  };
  // All four are started before any events are processed, so their steps are pending side by side
  // on one document.
  for (const auto& [key, calls] : cases) driver(key)->performStepsUntil(2);
  settle();
  for (const auto& [key, calls] : cases) {
    EXPECT_EQ(callsOf(*driver(key)), calls) << key;
    EXPECT_FALSE(driver(key)->isRunningSteps()) << key;
  }
}

TEST_F(DriverBundle, ADocumentClosedDuringACalculationClosesItsDriverAfterIt) {
  // This reference keeps the driver alive after the tools are dropped and the document has closed,
  // so that its state can still be checked.
  ns::Ref<OmbretteDriver> calc(driver("Calc_1"));
  calc->generalPurposeDictionary()->setObjectForKey(document.get(), "closeDuring");
  auto calls = ns::Array::mutableArray();  // outlives the driver's dictionary
  calc->generalPurposeDictionary()->setObjectForKey(calls.get(), "calls");
  std::optional<StepsReport> report;
  calc->performStepsUntil(4);
  // Registered after the start, which is in time because no step runs before settle(). The report
  // is written to a local variable.
  calc->afterSteps([&](const StepsReport& r) { report = r; });
  tools = nullptr;
  settle();
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->closed);
  // Four steps were asked for; the close came during step 2, which still counts as done, and steps
  // 3 and 4 are left out.
  EXPECT_EQ(report->done, 2);
  // "returned" is in the log, so the calculation ran to its end before the driver was closed.
  EXPECT_EQ(calls->description(),
            ns::Array::with({ns::String::with("doCalculate:"), ns::String::with("returned")})
                ->description());
  EXPECT_EQ(calc->generalPurposeDictionary()->count(), 0u);
  EXPECT_EQ(coordinator->ombretteList()->count(), 0u);
  EXPECT_EQ(calc->myWindow(), nullptr);
  EXPECT_EQ(calc->prediBase(), nullptr);
}

TEST_F(DriverBundle, ADriverWhoseDocumentWentIsUnbound) {
  ns::Ref<OmbretteDriver> calc(driver("Calc_1"));
  tools = nullptr;
  document->close();
  // Replacing the reference lets go of the old document and leaves TearDown one to close. The
  // coordinator pointer came from the old document and must not be used from here on.
  document = ns::make<PrediBaseDocument>();
  EXPECT_EQ(calc->prediBase(), nullptr);
  EXPECT_EQ(calc->distributor(), nullptr);
  EXPECT_THROW(calc->perform("noSuchMessage"), ns::Exception);
}

TEST_F(DriverBundle, StepOneFindsTheDocumentsNotes) {
  auto note = [](double onset) {
    auto e = ns::as<SimplePredicate>(SimpleForm::valueForm()->makePredicate());
    e->setNameString("E");
    e->setDoubleValue(onset);
    auto n = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
    n->setNameString("Note");
    n->addValue(e.get());
    return n;
  };
  auto part = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  part->setNameString("Part 1");
  // Three notes in one part: the search must give 3, counting neither the part nor the values
  // inside the notes.
  for (double onset : {0.0, 1.0, 2.0}) part->addValue(note(onset).get());
  document->scorePredicate()->setValue(part.get());
  OmbretteDriver* calc = driver("Calc_1");
  // Stops before the calculation step, so the call log must stay empty while the notes are already
  // found.
  calc->performStepsUntil(1);
  settle();
  ASSERT_NE(calc->foundPredicates(), nullptr);
  EXPECT_EQ(calc->foundPredicates()->count(), 3u);
  EXPECT_EQ(calc->tabView()->selectedTabViewItem()->identifier(), "Evaluation");
  EXPECT_TRUE(callsOf(*calc).empty());
}

}  // namespace
