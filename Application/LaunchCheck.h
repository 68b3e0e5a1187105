#pragma once
// What the program settles before it opens a window: "--help" (or "-h")
// and "--version" answer a text to print and end the run; without a display
// to show windows on, it ends with one line saying so rather than the
// toolkit's abort. Everything else starts the program.

#include <functional>
#include <optional>
#include <string>

struct LaunchCheck {
  std::string text;  // ends with a newline
  bool toStandardError = false;
  int status = 0;

  // The environment is read through the lookup (null for an unset name).
  using Environment = std::function<const char*(const char*)>;
  static std::optional<LaunchCheck> beforeStart(int argc, const char* const* argv,
                                                const Environment& environment);
};
