// The poll a long drawing runs inside its paint: it finds Ctrl+period and
// repaints nothing until it returns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "Platform/AppKit/KeyDownPoll.h"

namespace {

class Counting : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

TEST(DrawingPoll, FindsCtrlPeriodAndHoldsPaintsBack) {
  Counting w;
  w.resize(50, 50);
  w.show();
  QApplication::processEvents();
  const int before = w.paints;
  w.update();
  QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  EXPECT_FALSE(ns::drawingShouldStop());
  EXPECT_EQ(w.paints, before);
  QApplication::postEvent(
      &w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, "."));
  EXPECT_TRUE(ns::drawingShouldStop());
  EXPECT_EQ(w.paints, before);
  for (int i = 0; i < 20 && w.paints == before; ++i) QApplication::processEvents();
  EXPECT_GT(w.paints, before);  // the held paint comes after
}
