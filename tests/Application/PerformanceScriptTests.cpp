// The console lines docs/performance.md gives, run as a user types them in
// the harmonic plug-in's script tab: a root over the found notes, the two
// operators applied through their dialogs (answered as the text says), the
// leaves performed and the first one shown in the inspector.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/OperatorApplicators.h"
#include "Frameworks/Gestura/OperatorInspectors.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/ScriptingViews/ScriptInterpreterView.h"
#include "tests/Application/HarmonicExample.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

// The lines of the first Lua block under the heading.
std::vector<std::string> luaLinesUnder(const std::string& file, const std::string& heading) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  bool under = false, inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) under = line == heading;
    if (!under) continue;
    if (line == "```lua") {
      inBlock = true;
    } else if (inBlock && line == "```") {
      break;
    } else if (inBlock) {
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace

TEST(PerformanceScript, TheDocumentedLinesPerformTheExample) {
  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  // The program's coordinator, whose inspector the lines ask for.
  auto global = ns::make<Distributor>();
  ns::Application::shared().setDelegate(global.get());
  auto noGlobal = ns::scopeExit([] { ns::Application::shared().setDelegate(nullptr); });
  HarmonicExample example(std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid");
  ASSERT_EQ(example.failure(), "");

  const std::vector<std::string> lines = luaLinesUnder(
      std::string(TQ_SOURCE_DIR) + "/docs/performance.md", "## From a plug-in's console");
  ASSERT_GT(lines.size(), 5u);
  auto* console = ns::as<ns::script::ScriptInterpreterView>(
      example.driver().scriptInterpreterViewCreateIfNecessary(true));
  ASSERT_TRUE(console);
  // The operator's dialog gets E ticked; the field operator's is confirmed.
  std::vector<std::string> dialogs;
  ns::ScopedModalAnswer answer([&](ns::Window& window) {
    ns::Object* dialog = window.delegate();
    dialogs.push_back(dialog->className());
    if (dialogs.back() == "PerformanceOperatorApplicator")
      ns::as<PerformanceOperatorApplicator>(dialog)->directionMatrix()->cellWithTag(0)->setState(1);
    ns::sendAction(dialog, "ok:", nullptr);
  });
  for (const std::string& line : lines) {
    console->runLine(line);
    EXPECT_EQ(console->outputText().find("script:"), std::string::npos) << line;
  }
  EXPECT_EQ(dialogs, (std::vector<std::string>{"PerformanceOperatorApplicator",
                                               "GenericSplitterApplicator"}));
  EXPECT_TRUE(panels.alerts.empty());

  const ns::Ref<ns::Object> leaves = console->interpreter()->execute("return leaves");
  auto* list = ns::as<ns::Array>(leaves.get());
  ASSERT_TRUE(list && list->count() > 0) << console->outputText();
  auto* leaf = ns::as<GenericFieldOperator>(list->objectAt(0));
  ASSERT_TRUE(leaf);
  EXPECT_TRUE(leaf->isCalculated());
  EXPECT_GT(leaf->kernel()->count(), 50u);
  EXPECT_EQ(leaf->performanceKernel()->count() + leaf->abortedKernel()->count(),
            leaf->kernel()->count());
  EXPECT_EQ(ns::as<PerformanceOperator>(leaf->mother())->space(), 1);
  auto* inspector = ns::as<ObjectInspectorDriver>(global->globalInspector());
  ASSERT_TRUE(inspector);
  EXPECT_EQ(inspector->patient(), leaf);
  EXPECT_TRUE(ns::as<GenericFieldOperatorInspector>(inspector->objectInspector()));
  EXPECT_TRUE(inspector->inspectorPanel()->isVisible());
}
