// Failures of actions, timers, controls and event handlers are reported in
// one alert and the program goes on.
#include <gtest/gtest.h>

#include <QAction>
#include <QEvent>
#include <QTest>
#include <ostream>
#include <stdexcept>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/MenuItem.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/QtApplication.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"

using namespace ns;

namespace {

// gtest calls SetUp before the first test and TearDown after the last, so one application object
// serves every test here that needs widgets, timers or events.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static because Qt's application classes hold on to argc and argv for as long as they live;
    // plain locals would dangle once SetUp returns.
    static int argc = 1;
    static char name[] = "PlatformAppKitTests";
    static char* argv[] = {name, nullptr};
    app_ = new QtApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QtApplication* app_ = nullptr;
};

// The variable exists only for its initializer, which registers the environment before main runs
// the tests. gtest owns the environment from then on, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Target and delegate of the tests. It fails with a framework exception, with a standard one, or
// while being asked a question; count and ping record that a call arrived.
class Faulty : public Object {
  NS_CLASS(Faulty)
 public:
  void fail(Object*) { Exception::raise(InternalInconsistencyException, "the model broke"); }
  void failPlainly(Object*) { throw std::runtime_error("disk full"); }
  void count(Object* sender) {
    ++counted;
    lastSender = sender;
  }
  void ping() { ++counted; }
  // The raise leaves the function before any return, so whoever asks gets neither yes nor no.
  bool windowShouldClose(Object*) { Exception::raise(GenericException, "cannot tell"); }
  int counted = 0;
  Object* lastSender = nullptr;
};

// The defaulted comparison lets whole lists of alerts be compared at once, and the stream operator
// lets gtest print them when they differ.
struct Alert {
  std::string title, message;
  bool operator==(const Alert&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Alert& a) {
    return out << a.title << ": " << a.message;
  }
};
using Alerts = std::vector<Alert>;

// Stands in for the real panels: it records each alert and answers at once with button 0, so no
// test waits for a person.
class Answerer final : public PanelService {
 public:
  std::size_t runAlert(const AlertRequest& r) override {
    alerts.push_back({r.title, r.message});
    // Runs while the caller is still inside runAlert, which is how a test makes something fail
    // while an alert is up. The alert is recorded before the hook runs.
    if (duringAlert) duringAlert();
    return 0;
  }
  std::optional<std::string> runOpenPanel(const OpenPanelRequest&) override { return {}; }
  std::optional<std::string> runSavePanel(const SavePanelRequest&) override { return {}; }
  std::vector<Alert> alerts;
  std::function<void()> duringAlert;
};

// An object whose own event handler raises, outside any action.
class RaisingReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) Exception::raise(RangeException, "event out of range");
    return QObject::event(e);
  }
};

// Member order matters: installed and sink refer to panels and logged, so they are declared after
// them and destroyed before them.
class ActionFunnel : public ::testing::Test {
 protected:
  Answerer panels;
  ScopedPanelService installed{panels};
  std::vector<std::string> logged;
  log::ScopedSink sink{[this](log::Level, std::string_view m) { logged.emplace_back(m); }};
  Ref<Faulty> target = make<Faulty>();
};

const Alert modelBroke{InternalInconsistencyException, "the model broke"};

}  // namespace

// Actions are looked up by these selector strings. A trailing colon marks an operation that takes
// the sender; ping has none and takes no argument.
NS_REGISTER_CLASS_WITH(Faulty, Object, 0, [](Class& c) {
  NS_OPERATION(c, "fail:", &Faulty::fail);
  NS_OPERATION(c, "failPlainly:", &Faulty::failPlainly);
  NS_OPERATION(c, "count:", &Faulty::count);
  NS_OPERATION(c, "ping", &Faulty::ping);
  NS_OPERATION(c, "windowShouldClose:", &Faulty::windowShouldClose);
})

TEST_F(ActionFunnel, AFailingMenuActionIsAlertedAndTheNextOneRuns) {
  auto menu = Menu::withTitle("Tools");
  // Each item's title is also its action, so item 0 fails and item 1 counts.
  for (const char* action : {"fail:", "count:"})
    menu->addItemWithTitle(action, action, "")->setTarget(target.get());
  QtMenu shown(menu.get());
  ASSERT_EQ(shown.actions().size(), 2);
  shown.actions()[0]->trigger();
  EXPECT_EQ(panels.alerts, (Alerts{modelBroke}));
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back(), "NSInternalInconsistencyException: the model broke");
  shown.actions()[1]->trigger();
  EXPECT_EQ(target->counted, 1);
  // The sender is the menu's own item, not the Qt action that was triggered.
  EXPECT_EQ(target->lastSender, menu->itemAtIndex(1));
}

TEST_F(ActionFunnel, AFailingTimerIsAlertedAndLaterTimersStillFire) {
  QObject context;
  // The failing timer is due first, at 0 ms against 1 ms, so the second one firing shows that the
  // failure did not stop the event loop.
  deferAction(&context, 0, [] { throw std::runtime_error("late"); });
  deferAction(&context, 1, [&] { target->ping(); });
  QTRY_COMPARE(target->counted, 1);
  // A standard exception carries no name of its own, so the alert is titled with its type.
  EXPECT_EQ(panels.alerts, (Alerts{{"std::runtime_error", "late"}}));
}

TEST_F(ActionFunnel, ATimerWhoseContextWentNeverRuns) {
  auto* context = new QObject;
  deferAction(context, 0, [&] { target->ping(); });
  delete context;
  QObject still;
  bool later = false;
  // Scheduled after the first timer with the same delay, so once this one has run, the first has
  // had its chance. Without it a count of 0 could just mean that the loop had not turned yet.
  deferAction(&still, 0, [&] { later = true; });
  QTRY_VERIFY(later);
  EXPECT_EQ(target->counted, 0);
}

TEST_F(ActionFunnel, AFailingControlActionIsAlertedAndTheControlGoesOn) {
  PopUpButton button;
  button.addItem("one", "", 1);
  button.addItem("two", "", 2);
  button.setTarget(target.get());
  button.setAction("failPlainly:");
  emit button.widget()->activated(1);
  EXPECT_EQ(panels.alerts, (Alerts{{"std::runtime_error", "disk full"}}));
  // The button takes over the index the signal carried, 1, although the action it sent failed.
  EXPECT_EQ(button.indexOfSelectedItem(), 1u);
  button.setAction("count:");
  emit button.widget()->activated(0);
  EXPECT_EQ(target->counted, 1);
  EXPECT_EQ(target->lastSender, &button);
}

TEST_F(ActionFunnel, WhatAnEventHandlerRaisesIsCaughtByTheApplication) {
  RaisingReceiver receiver;
  QEvent sent(QEvent::User);
  // The handler never returns a result here, so the application answers false for it. This event
  // may live on the stack because sendEvent does not take ownership; postEvent does, hence the new
  // below.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &sent));
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  const Alert outOfRange{RangeException, "event out of range"};
  EXPECT_EQ(panels.alerts, (Alerts{outOfRange, outOfRange}));
}

TEST_F(ActionFunnel, AFailureWhileAnAlertIsUpIsLoggedWithoutASecondAlert) {
  panels.duringAlert = [this] { sendAction(target.get(), "fail:", nullptr); };
  EXPECT_FALSE(sendAction(target.get(), "failPlainly:", nullptr));
  EXPECT_EQ(panels.alerts, (Alerts{{"std::runtime_error", "disk full"}}));
  // Both failures reach the log, in the order they happened, though only the first is alerted.
  EXPECT_EQ(logged,
            (std::vector<std::string>{"std::runtime_error: disk full",
                                      "NSInternalInconsistencyException: the model broke"}));
  // The next failure alerts again.
  sendAction(target.get(), "fail:", nullptr);
  // The hook is still set, so this failure's alert sets off another nested one, which again is
  // only logged: the count goes from 1 to 2, not 3.
  EXPECT_EQ(panels.alerts.size(), 2u);
}

TEST_F(ActionFunnel, SendsTheSenderOnlyToActionsThatTakeOne) {
  struct Case {
    const char* selector;
    bool sent;
    int counted;
  } cases[] = {{"count:", true, 1}, {"ping", true, 1}, {"unknown:", false, 0}, {"", false, 0}};
  for (const auto& c : cases) {
    // A fresh target for each case, so every count starts from 0.
    auto t = make<Faulty>();
    EXPECT_EQ(sendAction(t.get(), c.selector, t.get()), c.sent) << c.selector;
    EXPECT_EQ(t->counted, c.counted) << c.selector;
  }
  // No target, like an unknown or empty selector, is a plain false and not a failure: no alert
  // comes up.
  EXPECT_FALSE(sendAction(nullptr, "count:", nullptr));
  EXPECT_TRUE(panels.alerts.empty());
}

TEST_F(ActionFunnel, AWindowWhoseDelegateFailsToAnswerStaysOpen) {
  auto window = make<Window>();
  window->setDelegate(target.get());
  window->makeKeyAndOrderFront(nullptr);
  // Closing asks the delegate's windowShouldClose:, and a raise in place of an answer counts as a
  // no.
  window->performClose(nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(panels.alerts, (Alerts{{GenericException, "cannot tell"}}));
}
