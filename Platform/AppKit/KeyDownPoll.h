#pragma once
// The poll of a long calculation that keeps the main thread busy, once per
// step. It takes the key-down events waiting in the queue without waiting
// for more; meanwhile windows repaint, deferred calls run and windows that
// take input during calculations (the progress panel, through a
// PollInputScope) get theirs, while every other input event is dropped (a
// window the user closes stays open) and timers wait for the calculation to
// end.

#include "Platform/AppKit/Event.h"

class QWidget;

namespace ns {

// The next key-down event, or null when none is waiting.
Ref<Event> nextKeyDownEvent();

// Whether the user asked the calculation to stop since the last call: a
// Ctrl+period or Esc among the key-downs waiting, or a stop requested.
bool calculationShouldStop();
void requestCalculationStop();
// Whether a Ctrl+period waits among the key-downs, for a drawing that runs
// long inside a paint: this poll repaints nothing itself, and the windows it
// held back repaint once the drawing is over.
bool drawingShouldStop();
// Whether a poll is delivering events now.
bool isPolling();

// While it lives, the window's input runs during polls.
class PollInputScope {
 public:
  explicit PollInputScope(QWidget* window);
  ~PollInputScope();
  PollInputScope(const PollInputScope&) = delete;
  PollInputScope& operator=(const PollInputScope&) = delete;

 private:
  QWidget* window_;
};

}  // namespace ns
