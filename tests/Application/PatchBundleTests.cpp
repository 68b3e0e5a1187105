// The program's ".patch" companion, loaded for real from program bundles
// that the build lays out with companions beside them or among their
// built-in plug-ins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Application/PatchBundle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/ScopeExit.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"

namespace {

namespace fs = std::filesystem;

// Runs the loader with the layout's program bundle as the main bundle.
std::vector<std::string> loadWithMainBundle(const std::string& layout) {
  std::vector<std::string> logged;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  auto main = ns::Bundle::bundleWithPath(std::string(TQ_APP_BUNDLES) + "/" + layout + "/Ombrino");
  EXPECT_TRUE(main);
  ns::Bundle::setMainBundle(main.get());
  auto restore = ns::scopeExit([] { ns::Bundle::setMainBundle(nullptr); });
  loadPatchBundle();
  return logged;
}

bool loaded(const char* marker) { return ns::Class::named(marker) != nullptr; }

TEST(PatchBundle, LoadsTheCompanionBesideTheBundleElseAmongItsPlugIns) {
  EXPECT_FALSE(loaded("TestAppPatchBeside"));
  EXPECT_TRUE(loadWithMainBundle("Beside").empty());
  EXPECT_TRUE(loaded("TestAppPatchBeside"));

  EXPECT_TRUE(loadWithMainBundle("BuiltIn").empty());
  EXPECT_TRUE(loaded("TestAppPatchBuiltIn"));

  EXPECT_TRUE(loadWithMainBundle("Both").empty());
  EXPECT_TRUE(loaded("TestAppPatchBothBeside"));
  EXPECT_FALSE(loaded("TestAppPatchBothBuiltIn"));
}

TEST(PatchBundle, NoCompanionIsSilent) {
  auto classCount = [] {
    std::size_t n = 0;
    ns::Class::forEach([&](ns::Class&) { ++n; });
    return n;
  };
  const std::size_t before = classCount();
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  EXPECT_TRUE(loadWithMainBundle("Bare").empty());
  EXPECT_EQ(classCount(), before);  // nothing was loaded
  EXPECT_TRUE(panels.alerts.empty());
}

TEST(PatchBundle, ACompanionOthersCouldSwapIsNotLoadedAndSaysSo) {
  const fs::path linux = fs::path(TQ_APP_BUNDLES) / "Exposed/Ombrino.patch/Contents/Linux";
  fs::permissions(linux, fs::perms::group_write, fs::perm_options::add);
  auto restore = ns::scopeExit(
      [&] { fs::permissions(linux, fs::perms::group_write, fs::perm_options::remove); });
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  auto logged = loadWithMainBundle("Exposed");
  EXPECT_FALSE(loaded("TestAppPatchExposed"));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Exposed/Ombrino.patch was not loaded"), std::string::npos) << logged[0];
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].message, logged[0]);
}

}  // namespace
