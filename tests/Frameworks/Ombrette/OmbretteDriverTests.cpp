// The driver's awakening (key, title, tabs, menu, toolbar), closing,
// forwarding and the run in steps, with a real coordinator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/OmbretteStepRun.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/TQAppKit/ProgressPanel.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Event.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/Toolbar.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

// A plug-in driver that records what the framework sends it.
class Recorder : public OmbretteDriver {
  NS_CLASS(Recorder)
 public:
  static const char* classOmbretteName() { return "Recorder"; }
  std::vector<std::string> calls;
  // The method exists in C++, but Recorder does not register it as an operation, so a plain
  // Recorder does not answer "doCalculate:". The subclasses below decide by registration which
  // calculation they offer.
  void doCalculate(ns::Object*) { calls.push_back("doCalculate:"); }
  void doCalculateWeight(ns::Object*) { calls.push_back("doCalculateWeight:"); }
  // Each build numbers its item, the first one "Custom 1", so a title tells which build an item
  // came from.
  void insertCustomMenuCells() override {
    ombretteMenu()->addItemWithTitle("Custom " + std::to_string(++customBuilds), "", "");
  }
  void customAwakeFromNib() override { calls.push_back("customAwakeFromNib"); }
  // Records the request and searches nothing: the base class is not called, so the steps can run
  // without a document.
  void doSearchWithFindPredicateSpecification(FindPredicateSpecification*) override {
    calls.push_back("search");
  }
  void hideWindow(ns::Object* sender) override {
    calls.push_back("hideWindow:");
    OmbretteDriver::hideWindow(sender);
  }
  // Only a close of an awake driver is recorded, but the base class closes in either case.
  void closeOmbretteWindows() override {
    if (isAwake()) calls.push_back("closeOmbretteWindows");
    OmbretteDriver::closeOmbretteWindows();
  }
  // Recorded before the base class runs, so the entry shows that a write was asked for, whether or
  // not there was anything to write.
  void writeOmbretteData() override {
    calls.push_back("writeOmbretteData");
    OmbretteDriver::writeOmbretteData();
  }
  int customBuilds = 0;
};

// A plug-in whose layout gives no window.
class Windowless : public Recorder {
  NS_CLASS(Windowless)
 public:
  static const char* classOmbretteName() { return "Windowless"; }
  // An empty name means that no layout can be loaded, which leaves the driver to make do without a
  // window from it.
  static std::string classNibFileName() { return ""; }
};

// An inspector that notes what it is told.
class NotingInspector : public ns::Object {
  NS_CLASS(NotingInspector)
 public:
  ns::Ref<ns::Object> selected;
  int shown = 0;
  void setSelectedObject(ns::Object* o) { selected = o; }
  void showInspectorPanel(ns::Object*) { ++shown; }
};

// Both calculations.
class Both : public Recorder {
  NS_CLASS(Both)
 public:
  static const char* classOmbretteName() { return "Both"; }
};

// Only the weight calculation.
class WeightOnly : public Recorder {
  NS_CLASS(WeightOnly)
 public:
  static const char* classOmbretteName() { return "WeightOnly"; }
};

// A calculation that presses Cancel of the run's panel.
class Cancelling : public Recorder {
  NS_CLASS(Cancelling)
 public:
  static const char* classOmbretteName() { return "Cancelling"; }
  std::string panelText;
  // Cancels from inside a running step. The text is taken first because the panel is gone once the
  // run has ended; "\x1b" is the Escape key, which the panel takes as Cancel.
  void doCalculate(ns::Object*) {
    calls.push_back("doCalculate:");
    panelText = progressPanel()->string();
    progressPanel()->performKeyEquivalent(ns::Event::keyDown("\x1b", 0).get());
  }
};

// A coordinator that answers one message of its own.
class Answering : public Distributor {
  NS_CLASS(Answering)
 public:
  int pings = 0;
  // Returns the new count, so the first call answers 1 and a test can tell the answer from an
  // empty one.
  int ping() { return ++pings; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(Recorder, OmbretteDriver, 0,
                       [](ns::Class& c) { describeOmbrette<Recorder>(c); })
NS_REGISTER_CLASS_WITH(Both, Recorder, 0, [](ns::Class& c) {
  describeOmbrette<Both>(c);
  // Registered for this class only, although the methods are inherited from Recorder. The step
  // that calculates looks for these names, not for the C++ methods.
  NS_OPERATION(c, "doCalculate:", &Both::doCalculate);
  NS_OPERATION(c, "doCalculateWeight:", &Both::doCalculateWeight);
})
NS_REGISTER_CLASS_WITH(WeightOnly, Recorder, 0, [](ns::Class& c) {
  describeOmbrette<WeightOnly>(c);
  NS_OPERATION(c, "doCalculateWeight:", &WeightOnly::doCalculateWeight);
})
NS_REGISTER_CLASS_WITH(Cancelling, Recorder, 0, [](ns::Class& c) {
  describeOmbrette<Cancelling>(c);
  NS_OPERATION(c, "doCalculate:", &Cancelling::doCalculate);
})
NS_REGISTER_CLASS_WITH(Windowless, Recorder, 0,
                       [](ns::Class& c) { describeOmbrette<Windowless>(c); })
NS_REGISTER_CLASS_WITH(NotingInspector, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setSelectedObject:", &NotingInspector::setSelectedObject);
  NS_OPERATION(c, "showInspectorPanel:", &NotingInspector::showInspectorPanel);
})
NS_REGISTER_CLASS_WITH(Answering, Distributor, 0,
                       [](ns::Class& c) { NS_OPERATION(c, "ping", &Answering::ping); })

namespace {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { coordinator = ns::make<Answering>(); }
  // Loads a driver of the class as the coordinator would.
  Recorder* load(ns::Class& cls) {
    // In the order of the colons in the operation's name: bundle, coordinator, and whether to
    // display.
    const ns::Ref<ns::Object> args[] = {ns::Ref<ns::Object>(&ns::Bundle::mainBundle()),
                                        ns::Ref<ns::Object>(coordinator.get()),
                                        ns::Number::withBool(true)};
    cls.performClassOperation("initializeBundle:withDistributor:display:", args);
    ns::Ref<ns::Array> drivers = coordinator->ombretteList();
    // The newest driver is the last in the list, so a test can load several in turn. The result is
    // null when none signed in, and the pointer does not keep the driver alive: tests that outlive
    // the driver hold it in a Weak.
    return drivers->count() ? ns::as<Recorder>(drivers->lastObject()) : nullptr;
  }
  // The steps run one to a turn of the event loop, so twenty turns leave ample room for the
  // longest run of five and for its report.
  static void settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
  }

  PrivateDefaults defaults;
  // Must stand before scope, which refers to it. Members go in reverse order, so the coordinator
  // is released while the scripted panels are still in place.
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  ns::Ref<Answering> coordinator;
};

TEST_F(DriverTest, AwakeningSignsInAndBuildsWindowMenuAndToolbar) {
  Recorder* driver = load(Recorder::staticClass());
  ASSERT_NE(driver, nullptr);
  // The key is the plug-in's name with a number. The window and the menu item show the key, while
  // the toolbar below is identified by the name alone.
  EXPECT_EQ(driver->ombretteKey(), "Recorder_1");
  EXPECT_STREQ(driver->ombretteName(), "Recorder");
  EXPECT_STREQ(driver->ombretteVersion(), "1.0");
  EXPECT_EQ(driver->ombretteSpace(), 0);
  ASSERT_NE(driver->myWindow(), nullptr);
  EXPECT_EQ(driver->myWindow()->title(), "Recorder_1");
  ASSERT_NE(driver->tabView(), nullptr);
  ASSERT_EQ(driver->tabView()->numberOfTabViewItems(), 2);
  EXPECT_EQ(driver->tabView()->tabViewItemAtIndex(0)->identifier(), "Import");
  EXPECT_EQ(driver->tabView()->tabViewItemAtIndex(1)->label(), "Evaluation");
  EXPECT_EQ(driver->calls, std::vector<std::string>{"customAwakeFromNib"});

  std::vector<std::string> titles;
  for (const auto& item : driver->toolMenuItem()->submenu()->items())
    titles.push_back(item->title());
  // The driver's own items go between Help and Show, so whatever insertCustomMenuCells appends
  // lands in the middle of the menu.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Info", "Help", "Custom 1", "Show", "Hide", "Close"}));
  EXPECT_EQ(driver->toolMenuItem()->title(), "Recorder_1");
  EXPECT_EQ(driver->ombretteMenu()->itemWithTitle("Help")->keyEquivalent(), "R");

  ns::Toolbar* toolbar = driver->myWindow()->toolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->identifier(), "Recorder");
  EXPECT_EQ(toolbar->itemIdentifiers()->description(),
            ns::Array::with({ns::String::with("Import"), ns::String::with("Evaluation"),
                             ns::String::with("Custom"), ns::String::with("InspectWeight")})
                ->description());
  driver->closeOmbrette();
}

TEST_F(DriverTest, ASecondAwakeningDoesNothing) {
  Recorder* driver = load(Recorder::staticClass());
  // A repeated awakening must neither sign the driver in twice nor run customAwakeFromNib again:
  // one entry in the list and one recorded call remain.
  driver->wasAwakeFromNib(coordinator.get());
  EXPECT_EQ(coordinator->ombretteList()->count(), 1u);
  EXPECT_EQ(driver->calls.size(), 1u);
  driver->closeOmbrette();
}

TEST_F(DriverTest, CloseAsksFirstAndOnlyOkCloses) {
  // Weak, because the second close destroys the driver: the test can then ask whether it is gone
  // without touching freed memory.
  ns::Weak<Recorder> driver(load(Recorder::staticClass()));
  // An index into the alert's buttons: 1 is Cancel. The one scripted answer serves the first
  // close, and the second one then gets OK.
  panels.alertAnswers = {1};
  driver->closeOmbrette(nullptr);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "Ombrette: Close");
  EXPECT_EQ(panels.alerts[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
  ASSERT_TRUE(driver.get());
  EXPECT_EQ(coordinator->ombretteList()->count(), 1u);
  driver->closeOmbrette(nullptr);
  EXPECT_EQ(coordinator->ombretteList()->count(), 0u);
  EXPECT_FALSE(driver.get());
}

TEST_F(DriverTest, ForwardsWhatItDoesNotAnswerWithoutBouncing) {
  Recorder* driver = load(Recorder::staticClass());
  // The driver has no "ping", so the message goes on to the coordinator, and the int it returns
  // comes back wrapped in a Number.
  auto answer = driver->perform("ping");
  EXPECT_EQ(coordinator->pings, 1);
  EXPECT_EQ(ns::as<ns::Number>(answer.get())->intValue(), 1);
  // Neither side knows this message. It must end in an exception and not be passed to and fro
  // between driver and coordinator.
  EXPECT_THROW(driver->perform("noSuchMessage"), ns::Exception);
  driver->closeOmbrette();
}

TEST_F(DriverTest, SevenStepsRunOnePerTurnCloseThePlugInAndReportTheEnd) {
  ns::Weak<Recorder> driver(load(Recorder::staticClass()));
  std::optional<StepsReport> report;
  // Seven is cut to the five steps there are, which is why the report gives 5 as requested.
  driver->performStepsUntil(7);
  // Can be set after the run was started, since the first step waits for the next turn of the
  // event loop. The report is copied into a local because the driver no longer exists when it is
  // checked.
  driver->afterSteps([&](const StepsReport& r) { report = r; });
  EXPECT_EQ(driver->calls.size(), 1u);  // nothing before the event loop turns
  settle();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->requested, 5);
  EXPECT_EQ(report->done, 5);
  // The fifth step closes the plug-in without an alert to answer, and the end is reported all the
  // same.
  EXPECT_TRUE(report->closed);
  EXPECT_FALSE(report->cancelled);
  EXPECT_FALSE(driver.get());
  EXPECT_EQ(coordinator->ombretteList()->count(), 0u);
}

TEST_F(DriverTest, StepTwoCalculatesByTheFirstOperationTheDriverAnswers) {
  // Both answers the two operations and must use "doCalculate:" alone; WeightOnly falls back to
  // "doCalculateWeight:"; Recorder answers neither, and its step passes without a calculation.
  struct Case {
    ns::Class& cls;
    std::vector<std::string> calls;
  } cases[] = {
      {Both::staticClass(), {"customAwakeFromNib", "search", "doCalculate:"}},
      {WeightOnly::staticClass(), {"customAwakeFromNib", "search", "doCalculateWeight:"}},
      {Recorder::staticClass(), {"customAwakeFromNib", "search"}},
  };
  for (auto& c : cases) {
    Recorder* driver = load(c.cls);
    driver->performStepsUntil(2);
    settle();
    EXPECT_EQ(driver->calls, c.calls) << c.cls.name();
    // The Evaluation tab is selected in all three cases, even where nothing was calculated.
    EXPECT_EQ(driver->tabView()->selectedTabViewItem()->identifier(), "Evaluation");
    EXPECT_FALSE(driver->isRunningSteps());
    driver->closeOmbrette();
  }
}

TEST_F(DriverTest, NoStepsForZeroOrLess) {
  Recorder* driver = load(Recorder::staticClass());
  driver->performStepsUntil(0);
  driver->performStepsUntil(-3);
  EXPECT_FALSE(driver->isRunningSteps());
  bool told = false;
  // With no run under way the callback is still called, with a report of 0 requested steps. Code
  // that waits for the end of a run therefore need not ask first whether one began.
  driver->afterSteps([&](const StepsReport& r) { told = r.requested == 0; });
  settle();
  EXPECT_TRUE(told);
  EXPECT_EQ(driver->calls.size(), 1u);
  driver->closeOmbrette();
}

TEST_F(DriverTest, ACancelDropsTheStepsNotBegun) {
  Recorder* driver = load(Cancelling::staticClass());
  std::optional<StepsReport> report;
  // Four steps, so that two are left when the second one cancels, and the closing fifth step is
  // not part of the run.
  driver->performStepsUntil(4);
  driver->afterSteps([&](const StepsReport& r) { report = r; });
  settle();
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->cancelled);
  // The step that pressed Cancel is finished and counted, so 2 are done. Steps 3 and 4 are
  // dropped.
  EXPECT_EQ(report->done, 2);
  EXPECT_EQ(static_cast<Cancelling*>(driver)->panelText, "step 2 of 4");
  EXPECT_EQ(driver->progressPanel(), nullptr);
  EXPECT_EQ(driver->calls,
            (std::vector<std::string>{"customAwakeFromNib", "search", "doCalculate:"}));
  // A cancelled run leaves the plug-in open, so the test has to close it itself.
  EXPECT_NE(driver->myWindow(), nullptr);
  driver->closeOmbrette();
}

TEST_F(DriverTest, ToolbarItemsCarryTheirLabelsTipsAndActions) {
  Recorder* driver = load(Recorder::staticClass());
  ns::Toolbar* toolbar = driver->myWindow()->toolbar();
  EXPECT_EQ(toolbar->displayMode(), ns::Toolbar::DisplayMode::IconOnly);
  EXPECT_TRUE(toolbar->allowsUserCustomization());
  EXPECT_TRUE(toolbar->autosavesConfiguration());
  // The program's resources hold the icons; the custom pop-up has none.
  const std::tuple<const char*, const char*, const char*, bool> expected[] = {
      {"Import", "Import", "Import Predicates", true},
      {"Evaluation", "Evaluation", "Main Evaluation View", true},
      {"InspectWeight", "Inspect Weight", "Show calculated Weight in Inspector", true},
      {"Custom", "Custom", "Custom Ombrette Menu", false}};
  for (auto [id, label, tip, icon] : expected) {
    ns::ToolbarItem* item = toolbar->itemWithIdentifier(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->label(), label);
    EXPECT_EQ(item->paletteLabel(), label);
    EXPECT_EQ(item->toolTip(), tip);
    EXPECT_EQ(item->image() != nullptr, icon) << id;
  }
  // Import comes first and Evaluation second, so the second action has to change the tab and can't
  // pass because its tab was already in front.
  toolbar->itemWithIdentifier("Import")->sendAction();
  EXPECT_EQ(driver->tabView()->selectedTabViewItem()->identifier(), "Import");
  toolbar->itemWithIdentifier("Evaluation")->sendAction();
  EXPECT_EQ(driver->tabView()->selectedTabViewItem()->identifier(), "Evaluation");

  auto inspector = ns::make<NotingInspector>();
  // The driver knows the inspector only through the coordinator, so it has to be set there before
  // the action is sent.
  coordinator->setGlobalInspector(inspector.get());
  toolbar->itemWithIdentifier("InspectWeight")->sendAction();
  EXPECT_EQ(inspector->shown, 1);
  driver->closeOmbrette();
}

TEST_F(DriverTest, TheCustomItemIsRebuiltFromTheCurrentCustomItems) {
  Recorder* driver = load(Recorder::staticClass());
  ns::Toolbar* toolbar = driver->myWindow()->toolbar();
  auto* popUp = ns::as<ns::PopUpButton>(toolbar->itemWithIdentifier("Custom")->viewOwner());
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->widget()->minimumWidth(), 150);
  EXPECT_EQ(popUp->widget()->maximumWidth(), 250);
  // Read and not assumed: the plug-in menu used up "Custom 1", and building the toolbar's pop-up
  // took a later number.
  const int built = driver->customBuilds;
  EXPECT_EQ(popUp->itemAtIndex(0)->title(), "Custom " + std::to_string(built));
  // The text form of the toolbar item shares the pop-up's menu object, so the two can't show
  // different items.
  EXPECT_EQ(toolbar->itemWithIdentifier("Custom")->menuFormRepresentation()->submenu(),
            popUp->menu());
  // The plug-in menu itself is left as it was.
  EXPECT_EQ(driver->ombretteMenu()->itemAtIndex(2)->title(), "Custom 1");

  // The Custom entry is chosen twice in the same menu, and exactly one new build may come of it.
  ns::Ref<ns::Menu> customise = toolbar->customizationMenu();
  for (int i = 0; i < 2; ++i)
    for (const auto& entry : customise->items())
      if (auto* id = ns::as<ns::String>(entry->representedObject()); id && id->str() == "Custom")
        entry->sendAction();
  // Asked for again, since the rebuilt item has its own pop-up and the earlier pointer must no
  // longer be used.
  popUp = ns::as<ns::PopUpButton>(toolbar->itemWithIdentifier("Custom")->viewOwner());
  EXPECT_EQ(popUp->itemAtIndex(0)->title(), "Custom " + std::to_string(built + 1));
  driver->closeOmbrette();
}

TEST_F(DriverTest, ALayoutWithoutWindowLeavesAnEmptyEvaluationView) {
  std::vector<std::string> logged;
  // The sink has to be in place before the driver is loaded, because the message comes while it
  // awakes. Exactly one is expected, and it must name the plug-in.
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  Recorder* driver = load(Windowless::staticClass());
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->myWindow(), nullptr);
  ASSERT_NE(driver->tabView()->tabViewItemWithIdentifier("Evaluation"), nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Windowless"), std::string::npos);
  driver->closeOmbrette();
}

TEST_F(DriverTest, KeyWindowActivatesOnceAndAnotherDriverBecomingActiveWrites) {
  Recorder* a = load(Recorder::staticClass());
  Recorder* b = load(Both::staticClass());
  // Drops what the awakening and the loading of the second driver recorded, so the lists below
  // hold only what the key window causes.
  a->calls.clear();
  b->calls.clear();
  a->windowDidBecomeKey(nullptr);
  EXPECT_EQ(coordinator->activeOmbrette(), a);
  // The coordinator tells the other driver that a is now active, and that driver writes its data
  // before it is left.
  EXPECT_EQ(b->calls, std::vector<std::string>{"writeOmbretteData"});
  EXPECT_TRUE(a->calls.empty());  // naming itself writes nothing
  // The driver is already active, so nothing is announced and b is not asked to write again.
  a->windowDidBecomeKey(nullptr);
  EXPECT_EQ(b->calls.size(), 1u);
  // With the setting off, b ignores the change to a, while a, whose setting is still on, writes
  // when b becomes active.
  b->setWriteOmbretteDataOnToolChange(false);
  a->ombretteChanged(b);
  b->ombretteChanged(a);
  EXPECT_EQ(a->calls, std::vector<std::string>{"writeOmbretteData"});
  EXPECT_EQ(b->calls.size(), 1u);
  a->closeOmbrette();
  b->closeOmbrette();
}

TEST_F(DriverTest, ClosingTheWindowKeepsThePlugInAndItsFrame) {
  Recorder* driver = load(Recorder::staticClass());
  driver->myWindow()->setFrame(QRect(10, 20, 300, 200));
  EXPECT_TRUE(driver->windowShouldClose(driver->myWindow()));
  // Saved under the plug-in's name and not its key with the number. The text holds left, top,
  // width and height, so 300 and 200 are sizes and not the far corner.
  auto frame = ns::UserDefaults::standardUserDefaults()->stringForKey("NSWindow Frame Recorder");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->str(), "10 20 300 200");
  EXPECT_EQ(coordinator->ombretteList()->count(), 1u);
  driver->closeOmbrette();
}

TEST_F(DriverTest, WithoutTheScriptingLibrariesEveryScriptOperationAnswersNothing) {
  // Stops the test if a scripting library is present, since everything below holds only when this
  // class can't be found.
  ASSERT_EQ(ns::Class::named("ScriptInterpreterView"), nullptr);
  Recorder* driver = load(Recorder::staticClass());
  EXPECT_EQ(driver->scriptInterpreterViewCreateIfNecessary(true), nullptr);
  EXPECT_EQ(driver->scriptInterpreterCreateIfNecessary(true), nullptr);
  // The counter covers the whole program, so tests compare it with its value before the call and
  // not with a fixed number.
  const auto beeps = ns::beepCount();
  driver->showInterpreterView(nullptr);
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  EXPECT_EQ(driver->tabView()->numberOfTabViewItems(), 2);
  // The warning is shown before the missing interpreter ends the operation, so there is one alert
  // although the result is false.
  EXPECT_FALSE(driver->loadScript("/nowhere.lua"));
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "Deprecation Warning");
  EXPECT_EQ(ns::beepCount(), beeps + 1);  // the file is never read
  driver->closeOmbrette();
}

TEST_F(DriverTest, TheFindPanelsSwitchesReadOnBecomingKeyAndWriteOnResigning) {
  auto document = ns::make<PrediBaseDocument>();
  coordinator->setPrediBase(document.get());  // the drivers bind to it at sign-in
  Recorder* a = load(Recorder::staticClass());
  Recorder* b = load(Both::staticClass());
  // Otherwise a would also write each time b becomes active, and its list could not show what the
  // switch did.
  a->setWriteOmbretteDataOnToolChange(false);  // only the switches write
  FindPredicatesWindowController& panel = *a->findPredicatesWindowController();
  a->calls.clear();
  // Both switches start off, so losing the key window writes nothing until the switch is set.
  a->windowDidResignKey(nullptr);
  EXPECT_TRUE(a->calls.empty());
  panel.setWriteOmbretteDataIfResignKey(true);
  a->windowDidResignKey(nullptr);
  EXPECT_EQ(a->calls, std::vector<std::string>{"writeOmbretteData"});
  panel.setWriteOmbretteDataIfResignKey(false);

  // Reading takes the document's find text ("Note") back into the panel.
  b->windowDidBecomeKey(nullptr);
  panel.setFindString("Chord");
  a->windowDidBecomeKey(nullptr);
  EXPECT_EQ(coordinator->activeOmbrette(), a);
  EXPECT_EQ(panel.findString(), "Chord");  // the switch is off
  b->windowDidBecomeKey(nullptr);
  // Set while b is active, so the next change to a is the first one with the switch on and brings
  // back "Note".
  panel.setReadOmbretteDataIfBecomeKey(true);
  a->windowDidBecomeKey(nullptr);
  EXPECT_EQ(panel.findString(), "Note");
  panel.setFindString("Chord");
  a->windowDidBecomeKey(nullptr);  // already active: reads nothing
  EXPECT_EQ(panel.findString(), "Chord");
  a->closeOmbrette();
  b->closeOmbrette();
  // The document is a local of this test and goes before the coordinator, a member of the fixture,
  // so the link is cut here.
  coordinator->setPrediBase(nullptr);
}

}  // namespace
