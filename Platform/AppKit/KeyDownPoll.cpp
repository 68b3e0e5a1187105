#include "Platform/AppKit/KeyDownPoll.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace ns {

namespace {

std::deque<Ref<Event>> taken;
std::vector<QWidget*> inputWindows;
bool stopRequested = false;
int polling = 0;
// While set, paints wait in heldPaints instead of running.
bool holdingPaints = false;
std::vector<QPointer<QWidget>> heldPaints;

bool isInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

// Input reaches a window's widgets after the window itself; it is judged
// at the widget.
bool dropsInput(QObject* o) {
  auto* w = qobject_cast<QWidget*>(o);
  return w &&
         std::find(inputWindows.begin(), inputWindows.end(), w->window()) == inputWindows.end();
}

// Installed on the application while a poll delivers events.
class PollFilter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      taken.push_back(Event::fromQt(*static_cast<QKeyEvent*>(e)));
      return true;
    }
    if (e->type() == QEvent::Timer) return true;  // a timer fires again once the calculation ends
    if (holdingPaints && (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint)) {
      if (auto* w = qobject_cast<QWidget*>(o)) heldPaints.emplace_back(w->window());
      return true;
    }
    // The user closing a window is input, refused for now; the program
    // closing one is not.
    if (e->type() == QEvent::Close) {
      if (!e->spontaneous() || !dropsInput(o)) return false;
      e->ignore();
      return true;
    }
    return isInputEvent(e->type()) && dropsInput(o);
  }
};

}  // namespace

Ref<Event> nextKeyDownEvent() {
  if (taken.empty() && QCoreApplication::instance()) {
    PollFilter filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    ++polling;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --polling;
    QCoreApplication::instance()->removeEventFilter(&filter);
  }
  if (taken.empty()) return nullptr;
  Ref<Event> e = std::move(taken.front());
  taken.pop_front();
  return e;
}

bool calculationShouldStop() {
  bool stop = false;
  while (Ref<Event> e = nextKeyDownEvent()) stop = stop || e->isStopKey();
  return std::exchange(stopRequested, false) || stop;
}

void requestCalculationStop() { stopRequested = true; }

bool drawingShouldStop() {
  const bool outer = std::exchange(holdingPaints, true);
  bool stop = false;
  while (Ref<Event> e = nextKeyDownEvent())
    stop =
        stop || ((e->modifierFlags() & CommandKeyMask) && e->charactersIgnoringModifiers() == ".");
  holdingPaints = outer;
  if (!outer) {
    // Sent again, they arrive after the drawing under way.
    for (const QPointer<QWidget>& w : std::exchange(heldPaints, {}))
      if (w) QCoreApplication::postEvent(w, new QEvent(QEvent::UpdateRequest));
  }
  return stop;
}

bool isPolling() { return polling > 0; }

PollInputScope::PollInputScope(QWidget* window) : window_(window) {
  inputWindows.push_back(window);
}

PollInputScope::~PollInputScope() {
  auto it = std::find(inputWindows.begin(), inputWindows.end(), window_);
  if (it != inputWindows.end()) inputWindows.erase(it);
}

}  // namespace ns
