/*
 * Holds back Qt's messages while a guard lives, then hands them on in order when it goes. A fatal
 * message instead prints the prepared line and ends the process with status 1. The state is shared
 * by the whole file, so only one guard may live at a time.
 */
#include "Application/PlatformStartGuard.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Held {
  QtMsgType type;
  QString category, text;
};

struct State {
  std::string line;  // what a failed start prints
  std::vector<Held> held;
  QtMessageHandler previous = nullptr;
};

std::unique_ptr<State> state;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(state->line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  // The category is copied, as the context's pointer need not outlive the call.
  state->held.push_back({type, context.category ? context.category : "", text});
}

std::string displayName() {
  for (const char* key : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(key); v && *v) return v;
  return "(none)";
}

}  // namespace

PlatformStartGuard::PlatformStartGuard(std::string program) {
  state = std::make_unique<State>();
  state->line = program + ": cannot open the display " + displayName() +
                " (check DISPLAY or WAYLAND_DISPLAY, or set QT_QPA_PLATFORM=offscreen)\n";
  state->previous = qInstallMessageHandler(hold);
}

PlatformStartGuard::~PlatformStartGuard() {
  // Restored before the replay, or the messages would come back to hold and grow the list being
  // walked.
  qInstallMessageHandler(state->previous);
  for (const Held& m : state->held) {
    const QByteArray category = m.category.toUtf8();
    QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.data());
    qt_message_output(m.type, context, m.text);
  }
  state.reset();
}
