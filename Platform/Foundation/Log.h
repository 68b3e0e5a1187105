#pragma once
// Diagnostics: the stand-in for the system log. Library code never writes to
// standard output; messages go to a sink (standard error by default) that
// tests may replace to read them. Debug messages are dropped unless the
// environment variable TQ_DEBUG is set or the sink is replaced.

#include <functional>
#include <string>
#include <string_view>

namespace ns::log {

enum class Level { Debug, Info, Error };

using Sink = std::function<void(Level, std::string_view)>;

void write(Level level, std::string_view message);
inline void debug(std::string_view m) { write(Level::Debug, m); }
inline void info(std::string_view m) { write(Level::Info, m); }
inline void error(std::string_view m) { write(Level::Error, m); }

// Installs a sink and answers the previous one (an empty sink restores the default).
Sink setSink(Sink sink);

// Replaces the sink for the lifetime of the guard.
class ScopedSink {
 public:
  explicit ScopedSink(Sink sink) : previous_(setSink(std::move(sink))) {}
  ~ScopedSink() { setSink(std::move(previous_)); }
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  Sink previous_;
};

}  // namespace ns::log
