// A driver's script interpreter with the scripting libraries loaded: one
// console tab, the bound identifiers, script files run with their path, and
// the remembered script file, and lines that close their own driver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Log.h"
#include "Platform/ScriptingViews/ScriptInterpreterView.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

// Adds no behaviour of its own. The name it returns shows up in the tests as the start of the key
// "Scripted_1", of the defaults key "Scripted/LastScript" and as a folder of the scripts' path.
class Scripted : public OmbretteDriver {
  NS_CLASS(Scripted)
 public:
  static const char* classOmbretteName() { return "Scripted"; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(Scripted, OmbretteDriver, 0,
                       [](ns::Class& c) { describeOmbrette<Scripted>(c); })

namespace {

class DriverScripting : public ::testing::Test {
 protected:
  // The driver is made through the class operation, not with ns::make, so that it registers with
  // the coordinator, where the test then finds it by key.
  void SetUp() override {
    // The program links the console's library; the driver finds it by name.
    ASSERT_EQ(ns::Class::named("ScriptInterpreterView"),
              &ns::script::ScriptInterpreterView::staticClass());
    coordinator = ns::make<Distributor>();
    // The order follows the parts of the selector: bundle, distributor, display.
    const ns::Ref<ns::Object> args[] = {ns::Ref<ns::Object>(&ns::Bundle::mainBundle()),
                                        ns::Ref<ns::Object>(coordinator.get()),
                                        ns::Number::withBool(true)};
    Scripted::staticClass().performClassOperation("initializeBundle:withDistributor:display:",
                                                  args);
    driver = ns::as<Scripted>(coordinator->toolForKey("Scripted_1"));
    ASSERT_TRUE(driver.get());
  }
  // Some tests close the driver themselves, which clears the weak reference, so it is closed here
  // just when it is still there.
  void TearDown() override {
    if (driver.get()) driver->closeOmbrette();
  }
  // Creates the interpreter on first use and sends "execute:" by name; the result is what the line
  // returns.
  ns::Ref<ns::Object> run(const std::string& line) {
    return driver->scriptInterpreterCreateIfNecessary(true)->perform("execute:",
                                                                     {ns::String::with(line)});
  }

  // Types the line into the console and enters it with Return: the window
  // that holds the console goes under the line's run, the console once the
  // line is done and its widget after the key, and the interpreter goes on.
  void enterInTheConsole(const char* line) {
    driver->myWindow()->makeKeyAndOrderFront(nullptr);
    // Held weakly, so that the test can see the console go without keeping it alive.
    ns::Weak<ns::script::ScriptInterpreterView> console(ns::as<ns::script::ScriptInterpreterView>(
        driver->scriptInterpreterViewCreateIfNecessary(true)));
    ASSERT_TRUE(console.get());
    const QPointer<QWidget> widget = console->widget();
    // A strong reference, because the interpreter has to outlive the console, and in one test the
    // driver, for the last check to run a line in it.
    const ns::Ref<ns::script::ScriptInterpreter> interpreter(console->interpreter());
    QTest::keyClicks(console->input(), line);
    QTest::keyClick(console->input(), Qt::Key_Return);
    EXPECT_FALSE(console.get());
    // Qt deletes an object released with deleteLater when its DeferredDelete event is delivered.
    // No event loop runs here, so the events are sent by hand before the widget is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(widget);
    EXPECT_EQ(interpreter->execute("return 'goes on'")->description(), "goes on");
  }

  // Members are built in this order and destroyed in reverse: the private defaults are in place
  // before anything else, and the panels exist before the scope that refers to them.
  PrivateDefaults defaults;
  TemporaryFolder folder;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  ns::Ref<Distributor> coordinator;
  // Weak, so that the closing tests can tell whether anything else still holds the driver.
  ns::Weak<Scripted> driver;
};

TEST_F(DriverScripting, OneConsoleTabThatKnowsTheDriverAndItsCoordinator) {
  // With false the call just looks and answers null, as no interpreter has been made yet.
  EXPECT_EQ(driver->scriptInterpreterCreateIfNecessary(false), nullptr);
  EXPECT_EQ(driver->tabView()->numberOfTabViewItems(), 2);
  ns::Object* view = driver->scriptInterpreterViewCreateIfNecessary(true);
  ASSERT_NE(view, nullptr);
  // A second request must give the same view, not another console.
  EXPECT_EQ(driver->scriptInterpreterViewCreateIfNecessary(true), view);
  driver->showInterpreterView(nullptr);
  ASSERT_EQ(driver->tabView()->numberOfTabViewItems(), 3);
  EXPECT_EQ(driver->tabView()->selectedTabViewItem()->identifier(), "Script");
  EXPECT_EQ(driver->tabView()->selectedTabViewItem()->label(), "Script");
  EXPECT_EQ(run("return ombretteDriver:ombretteKey()")->description(), "Scripted_1");
  // An unbound name is nil in Lua, which would make this "1"; "0" shows that the distributor is
  // bound.
  EXPECT_EQ(run("return distributor == nil")->description(), "0");
  auto* interpreter =
      ns::as<ns::script::ScriptInterpreter>(driver->scriptInterpreterCreateIfNecessary(false));
  ASSERT_NE(interpreter, nullptr);
  EXPECT_FALSE(interpreter->shouldJournal());
}

TEST_F(DriverScripting, AScriptFileRunsWithItsPathAfterTheWarning) {
  // In a Lua file "..." holds the arguments of the chunk, here the path. An underscore in a method
  // name stands for a colon of the selector, so setObject_forKey_ sends "setObject:forKey:".
  folder.write("set.lua",
               "local path = ...\nombretteDriver:setWriteOmbretteDataOnToolChange_(false)\n"
               "ombretteDriver:generalPurposeDictionary():setObject_forKey_(path, 'ran')\n");
  // The byte e9 is an accented e in Latin-1 but malformed as UTF-8 before a line end, so this file
  // tests that such a script still loads and runs.
  folder.write("latin.lua", "-- caf\xe9\nombretteDriver:setDataChanged_(true)\n");
  const std::string path = folder / "set.lua";
  ns::Ref<ns::String> answer = driver->loadScript(path);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->str(), path);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "Deprecation Warning");
  EXPECT_EQ(panels.alerts[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(driver->writeOmbretteDataOnToolChange());
  EXPECT_EQ(driver->generalPurposeDictionary()->objectForKey("ran")->description(), path);
  EXPECT_TRUE(driver->loadScript(folder / "latin.lua"));
  EXPECT_TRUE(driver->dataChanged());
}

TEST_F(DriverScripting, AnUnreadableScriptIsLoggedAndBeeps) {
  std::vector<std::string> logged;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  // The beep counter is shared by the whole program, so the test compares with its value before
  // the load.
  const auto beeps = ns::beepCount();
  EXPECT_FALSE(driver->loadScript(folder / "missing.lua"));
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("missing.lua"), std::string::npos);
}

TEST_F(DriverScripting, ACancelledPanelForgetsTheRememberedScript) {
  // The script flips the flag, so every run shows: true after the first, false after the second.
  folder.write("count.lua", "ombretteDriver:setDataChanged_(not ombretteDriver:dataChanged())\n");
  // The first panel picks the file, the second is cancelled.
  panels.openAnswers = {folder / "count.lua", std::nullopt};
  driver->loadScriptAction(nullptr);
  ASSERT_EQ(panels.opens.size(), 1u);
  EXPECT_EQ(panels.opens[0].fileTypes, std::vector<std::string>{"lua"});
  EXPECT_NE(panels.opens[0].directory.find("/Library/Application Support/Ombrino/Scripted/Scripts"),
            std::string::npos);
  EXPECT_TRUE(driver->dataChanged());
  driver->loadMostRecentScriptAction(nullptr);
  EXPECT_FALSE(driver->dataChanged());
  driver->loadScriptAction(nullptr);
  EXPECT_EQ(panels.opens[1].fileName, "count.lua");  // starts at the remembered file
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->objectForKey("Scripted/LastScript"), nullptr);
  driver->loadMostRecentScriptAction(nullptr);
  // A third run would have flipped the flag back to true; it stays false, so nothing was run.
  EXPECT_FALSE(driver->dataChanged());
}

TEST_F(DriverScripting, AConsoleLineMayCloseTheDriversWindows) {
  enterInTheConsole("ombretteDriver:closeOmbretteWindows() return 'windows closed'");
  // Closing the windows takes the console away but leaves the driver alive.
  EXPECT_TRUE(driver.get());
}

TEST_F(DriverScripting, AConsoleLineMayCloseItsOwnDriver) {
  enterInTheConsole("ombretteDriver:closeOmbrette() return 'driver closed'");
  EXPECT_FALSE(driver.get());
}

// The interpreter has the driver bound as ombretteDriver. If that binding kept the driver alive,
// the weak reference would still be set after the close.
TEST_F(DriverScripting, ClosingLetsTheDriverGoThoughItsInterpreterKnewIt) {
  ASSERT_NE(driver->scriptInterpreterCreateIfNecessary(true), nullptr);
  driver->closeOmbrette();
  EXPECT_FALSE(driver.get());
}

}  // namespace
