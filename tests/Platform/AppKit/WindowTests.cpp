// Frames a window keeps in the user defaults come back where a person can
// see them, whatever screen they were saved on.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/String.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

TEST(Window, ARestoredFrameIsBroughtOntoTheScreen) {
  PrivateDefaults defaults;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* stored;
    QSize size;  // what the window keeps of its stored size
  } cases[] = {
      {"40 60 320 240", {320, 240}},       // on the screen: as it was
      {"5000 4000 320 240", {320, 240}},   // off beyond the corner
      {"-3000 -200 320 240", {320, 240}},  // off to the left and above
      {"0 0 20000 30000", screen.size()},  // larger than the screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ns::UserDefaults::standardUserDefaults()->setObjectForKey(ns::String::with(c.stored),
                                                              "NSWindow Frame Kept");
    ns::Window window(false);
    ASSERT_TRUE(window.setFrameUsingName("Kept"));
    EXPECT_EQ(window.frame().size(), c.size);
    EXPECT_TRUE(screen.contains(window.frame())) << window.frame().x() << "," << window.frame().y();
  }
}

}  // namespace
