/*
 * Answers a help or version request from the command line, and otherwise checks that a desktop
 * platform has a display to draw on. Arguments are settled before the environment is read, so both
 * requests work on a machine without a display. Nothing is printed or ended here: the caller gets
 * the text, the stream and the status, or no value when the start goes on.
 */
#include "Application/LaunchCheck.h"

#include <string_view>

namespace {

constexpr const char* kVersion = TQ_VERSION;

std::string usage(std::string_view program) {
  return "Usage: " + std::string(program) +
         " [-Key value]... [file]...\n"
         "Opens each file (standard MIDI files, predicate bases, old archives) in a window.\n"
         "A -Key value pair sets the user default Key for this run.\n"
         "\n"
         "  -h, --help  show this text and exit\n"
         "  --version   show the version and exit\n";
}

// Platforms that draw on a desktop need its address; the others (offscreen,
// minimal, vnc...) carry on.
bool lacksDisplay(const LaunchCheck::Environment& environment) {
  const char* platform = environment("QT_QPA_PLATFORM");
  // An unset platform reads as an empty name, which counts as a desktop.
  const std::string_view name = platform ? platform : "";
  // Prefixes, so that variants such as "wayland-egl" count too.
  const bool desktop = name.empty() || name.starts_with("xcb") || name.starts_with("wayland");
  auto set = [&](const char* key) {
    const char* v = environment(key);
    // A variable set to nothing counts as unset.
    return v && *v;
  };
  return desktop && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

}  // namespace

std::optional<LaunchCheck> LaunchCheck::beforeStart(int argc, const char* const* argv,
                                                    const Environment& environment) {
  // An argc of 0 leaves no program name to read.
  const std::string_view program = argc > 0 ? argv[0] : "OmbrinoApp";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return LaunchCheck{usage(program)};
    if (arg == "--version") return LaunchCheck{"Ombrino " + std::string(kVersion) + "\n"};
  }
  if (lacksDisplay(environment))
    return LaunchCheck{std::string(program) +
                           ": no display to open windows on (set DISPLAY or WAYLAND_DISPLAY, "
                           "or QT_QPA_PLATFORM=offscreen)\n",
                       true, 1};
  return std::nullopt;
}
