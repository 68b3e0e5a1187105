// The entry point of every test program: tells tests where the sources and the
// staged build are, and keeps Qt off any display, however the program is
// started. Programs that drive widgets (TQ_TEST_WIDGETS) get one Qt
// application for their whole run; model tests start none. Every program
// takes the locale of its environment, as the GUI toolkit makes the program
// do, so a run under a comma locale shows number texts that follow it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#ifdef TQ_TEST_WIDGETS
#include <QApplication>
#endif

int main(int argc, char** argv) {
  setenv("TQ_SOURCE_DIR", TQ_SOURCE_DIR, 0);
  setenv("TQ_STAGE_DIR", TQ_STAGE_DIR, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::setlocale(LC_ALL, "");
  testing::InitGoogleMock(&argc, argv);
#ifdef TQ_TEST_WIDGETS
  QApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
