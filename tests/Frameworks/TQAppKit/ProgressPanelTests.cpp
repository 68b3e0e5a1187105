#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Frameworks/TQAppKit/ProgressPanel.h"
#include "Frameworks/TQFoundation/TqOwner.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Foundation.h"

using ns::Ref;

namespace {

class AbortRecorder : public ns::Object {
  NS_CLASS(AbortRecorder)
 public:
  int aborts = 0;
  bool abort() {
    ++aborts;
    return true;
  }
};

// Answers other key equivalents, but not abort.
class KeyRecorder : public ns::Object {
  NS_CLASS(KeyRecorder)
 public:
  std::vector<std::string> keys;
  bool performKeyEquivalent(ns::Event* e) {
    keys.push_back(e ? e->charactersIgnoringModifiers() : "");
    return true;
  }
};

}  // namespace

NS_REGISTER_CLASS_WITH(AbortRecorder, ns::Object, 0,
                       [](ns::Class& c) { NS_OPERATION(c, "abort", &AbortRecorder::abort); })
NS_REGISTER_CLASS_WITH(KeyRecorder, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "performKeyEquivalent:", &KeyRecorder::performKeyEquivalent);
})

namespace {

Ref<ProgressPanel> loadPanel() {
  auto owner = ns::make<TqOwner>();
  auto names = ns::Dictionary::mutableDictionary();
  auto top = ns::Array::mutableArray();
  names->setObjectForKey(owner.get(), "NSOwner");
  names->setObjectForKey(top.get(), "NSTopLevelObjects");
  EXPECT_TRUE(ns::NibRegistry::loadNibFromBundle("Ombrino", "Progress.nib", *names));
  return Ref<ProgressPanel>(ns::as<ProgressPanel>(owner->property()));
}

void post(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, mods, text));
}

// A calculation of steps as the long calculations run one: poll, say, work,
// advance. Answers the steps done; before is run ahead of each step.
int calculate(ProgressPanel& panel, int steps, const std::function<void(int)>& before = {}) {
  panel.progressView()->setDoubleValue(0);
  panel.setIncrement(1);
  panel.progressView()->setMaxValue(steps);
  panel.setString("");
  panel.makeKeyAndOrderFront();
  int done = 0;
  for (int i = 0; i < steps; ++i) {
    if (before) before(i);
    if (ns::calculationShouldStop()) break;
    panel.setString("step " + std::to_string(i));
    panel.increment(nullptr);
    ++done;
  }
  return done;
}

}  // namespace

TEST(ProgressPanel, TenStepsFillTheIndicatorAndStopKeysEndTheNextStep) {
  auto panel = loadPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(calculate(*panel, 10), 10);
  EXPECT_EQ(panel->progressView()->doubleValue(), 10.0);
  EXPECT_EQ(panel->progressView()->widget()->value(), panel->progressView()->widget()->maximum());
  EXPECT_EQ(panel->string(), "step 9");

  struct Stop {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
  } stops[] = {{Qt::Key_Period, Qt::ControlModifier, "."},
               {Qt::Key_Escape, Qt::NoModifier, "\x1b"}};
  for (const auto& s : stops) {
    // Keys that do not stop are taken and dropped.
    const int done = calculate(*panel, 10, [&](int i) {
      if (i == 2) post(panel->widget(), Qt::Key_A, Qt::NoModifier, "a");
      if (i == 4) post(panel->widget(), s.key, s.mods, s.text);
    });
    EXPECT_EQ(done, 4);
    EXPECT_EQ(panel->progressView()->doubleValue(), 4.0);
  }
  // Cancel in the panel stops it too.
  const int cancelled = calculate(*panel, 10, [&](int i) {
    if (i == 6)
      QTimer::singleShot(0, panel->cancelButton(), [&] { panel->cancelButton()->click(); });
  });
  EXPECT_EQ(cancelled, 6);
}

TEST(ProgressPanel, NoOtherInputOrTimerRunsInsideTheCalculation) {
  auto panel = loadPanel();
  QWidget other;
  QPushButton button("elsewhere", &other);
  other.show();
  int clicks = 0, fired = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
  timer.start(1);
  QWidget closed;
  closed.show();
  QMetaObject::invokeMethod(
      &closed, [&] { closed.close(); }, Qt::QueuedConnection);
  const int done = calculate(*panel, 5, [&](int) {
    QTest::qSleep(3);
    const QPoint mid = button.rect().center();
    QCoreApplication::postEvent(
        &button, new QMouseEvent(QEvent::MouseButtonPress, mid, button.mapToGlobal(mid),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        &button, new QMouseEvent(QEvent::MouseButtonRelease, mid, button.mapToGlobal(mid),
                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  });
  EXPECT_EQ(done, 5);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(closed.isVisible());  // a deferred call ran and closed it
  QTest::qWait(20);
  EXPECT_GT(fired, 0);  // the timer runs again once the calculation is over
}

TEST(ProgressPanel, KeyEquivalentsReachTheDelegateWhileEventsRunNormally) {
  auto panel = loadPanel();
  auto period = ns::Event::keyDown(".", ns::CommandKeyMask | ns::ControlKeyMask);
  EXPECT_FALSE(panel->performKeyEquivalent(period.get()));  // no delegate

  auto aborter = ns::make<AbortRecorder>();
  panel->setDelegate(aborter.get());
  EXPECT_TRUE(panel->performKeyEquivalent(period.get()));
  EXPECT_FALSE(panel->performKeyEquivalent(ns::Event::keyDown(".", 0).get()));
  panel->makeKeyAndOrderFront();
  QTest::keyClick(panel->widget(), Qt::Key_Period, Qt::ControlModifier);
  QTest::keyClick(panel->widget(), Qt::Key_Escape);
  panel->cancelButton()->click();
  EXPECT_EQ(aborter->aborts, 4);

  auto keys = ns::make<KeyRecorder>();
  panel->setDelegate(keys.get());
  EXPECT_FALSE(panel->performKeyEquivalent(period.get()));  // no abort offered
  EXPECT_TRUE(panel->performKeyEquivalent(ns::Event::keyDown("q", ns::CommandKeyMask).get()));
  EXPECT_EQ(keys->keys, std::vector<std::string>{"q"});
  keys = nullptr;  // the delegate is not retained
  EXPECT_FALSE(panel->performKeyEquivalent(period.get()));
}
