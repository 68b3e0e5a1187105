/*
 * Runs modal sessions as nested event loops and answers questions about the main document and the
 * process. runModalForWindow keeps each session in its own stack frame and pushes a pointer to it
 * on a shared stack, whose last entry is the innermost session. A stop call or the hiding of the
 * window stores the code and quits the loop, after which runModalForWindow returns that code.
 * While a ScopedModalAnswer lives, its function runs in place of the loop.
 */
#include "Platform/AppKit/Application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <fstream>
#include <optional>
#include <vector>

#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/ScopeExit.h"

namespace ns {

NS_REGISTER_CLASS_WITH(Application, Object, 0, [](Class& c) {
  NS_OPERATION(c, "runModalForWindow:", &Application::runModalForWindow);
  NS_OPERATION(c, "stopModal", &Application::stopModal);
  NS_OPERATION(c, "stopModalWithCode:", &Application::stopModalWithCode);
  NS_OPERATION(c, "abortModal", &Application::abortModal);
  NS_OPERATION(c, "modalWindow", &Application::modalWindow);
})

namespace {

struct ModalSession {
  Ref<Window> window;
  // Empty while the session runs; the first code stored wins.
  std::optional<std::int64_t> code;
  QEventLoop* loop = nullptr;
};

std::vector<ModalSession*> sessions;
ScopedModalAnswer* answerer = nullptr;

// Ends the session whose window hides (closed by the user or the program).
class SessionEnd : public QObject {
 public:
  explicit SessionEnd(ModalSession& session) : session_(session) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // A window hidden after stopModal keeps -1000; only a hide with no code yet counts as an
    // abort.
    if (e->type() == QEvent::Hide && !session_.code) {
      session_.code = Application::ModalResponseAbort;
      if (session_.loop) session_.loop->quit();
    }
    return false;
  }

 private:
  ModalSession& session_;
};

}  // namespace

// Answerers nest through previous_, so they must be destroyed in reverse order of construction.
ScopedModalAnswer::ScopedModalAnswer(std::function<void(Window&)> answer)
    : answer_(std::move(answer)), previous_(answerer) {
  answerer = this;
}

ScopedModalAnswer::~ScopedModalAnswer() { answerer = previous_; }

std::int64_t Application::runModalForWindow(Window* window) {
  if (!window) return ModalResponseAbort;
  ModalSession session{Ref<Window>(window), std::nullopt};
  sessions.push_back(&session);
  // The widget may be deleted during the session, so both exit guards test this pointer first.
  QPointer<QWidget> widget = window->widget();
  const Qt::WindowModality modality = widget->windowModality();
  auto end = scopeExit([&] {
    sessions.pop_back();
    if (widget) widget->setWindowModality(modality);
  });
  // Modality is taken when the window shows.
  if (widget->isVisible()) widget->hide();
  widget->setWindowModality(Qt::ApplicationModal);
  window->makeKeyAndOrderFront();
  SessionEnd ender(session);
  // Installed only after the hide above, which would otherwise end the session at once with the
  // abort code.
  widget->installEventFilter(&ender);
  auto stopWatching = scopeExit([&] {
    if (widget) widget->removeEventFilter(&ender);
  });
  if (answerer) {
    answerer->answer_(*window);
  } else if (!session.code) {
    // Showing the window may already have stopped the session; a loop started then would have
    // nobody left to quit it.
    QEventLoop loop;
    session.loop = &loop;
    loop.exec();
  }
  return session.code.value_or(ModalResponseAbort);
}

void Application::stopModalWithCode(std::int64_t code) {
  if (sessions.empty()) return;
  ModalSession& s = *sessions.back();
  // A stopped session stays on the stack until its run returns, so a second stop is dropped here
  // and never reaches the outer session.
  if (s.code) return;
  s.code = code;
  if (s.loop) s.loop->quit();
}

Window* Application::modalWindow() const {
  return sessions.empty() ? nullptr : sessions.back()->window.get();
}

Application& Application::shared() {
  static Application* app = [] {
    auto* a = new Application;  // lives for the whole run
    return a;
  }();
  return *app;
}

bool Application::isMainWindowDocumentEdited() const {
  Object* d = mainWindowDocument();
  if (!d || !d->respondsTo("isDocumentEdited")) return false;
  auto answer = as<Number>(d->perform("isDocumentEdited"));
  return answer && answer->boolValue();
}

std::string Application::processName() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationName().toStdString();
  // Without a Qt application the Linux kernel's name for the process serves, which is cut to 15
  // characters.
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace ns
