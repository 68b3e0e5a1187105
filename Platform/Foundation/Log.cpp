#include "Platform/Foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ns::log {
namespace {

Sink& currentSink() {
  static Sink sink;
  return sink;
}

void defaultSink(Level level, std::string_view message) {
  static const bool showDebug = std::getenv("TQ_DEBUG") != nullptr;
  if (level == Level::Debug && !showDebug) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace

void write(Level level, std::string_view message) {
  if (auto& sink = currentSink()) {
    sink(level, message);
  } else {
    defaultSink(level, message);
  }
}

Sink setSink(Sink sink) { return std::exchange(currentSink(), std::move(sink)); }

}  // namespace ns::log
