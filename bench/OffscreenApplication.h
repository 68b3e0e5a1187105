#pragma once
// The one QApplication of a benchmark program, on the offscreen platform,
// made when first asked for.

#include <QApplication>
#include <cstdlib>

inline QApplication& offscreenApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);
  return app;
}
