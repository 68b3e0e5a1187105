// The start-up alert about a settings file that could not be read.
#include <gtest/gtest.h>

#include <fstream>

#include "Application/SettingsNote.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

TEST(SettingsNote, AnUnreadableSettingsFileIsToldOnceAndAReadableOneNot) {
  PrivateDefaults defaults;
  const std::string store = ns::UserDefaults::configurationFolder() + "/Defaults.plist";
  ScriptedPanels panels;
  // Declared after the panels it refers to, so it is destroyed before them.
  ns::ScopedPanelService use(panels);
  // The dict is never closed, so the file does not parse. The temporary stream closes at the end
  // of the statement, before the alert looks.
  std::ofstream(store) << "<plist><dict><key>a</key></plist>";
  alertUnreadableSettings();
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "Settings");
  EXPECT_EQ(panels.alerts[0].message,
            ns::UserDefaults::standardUserDefaults()->unreadableStoreNote());

  // The shared defaults object holds the note about the broken file and must go before the mended
  // file can count.
  ns::UserDefaults::resetStandardUserDefaults();
  std::ofstream(store) << "<plist><dict><key>a</key><string>b</string></dict></plist>";
  alertUnreadableSettings();
  EXPECT_EQ(panels.alerts.size(), 1u);
}
