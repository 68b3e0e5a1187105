/*
 * Tries the companion beside the bundle, then the one among the plug-ins, and gathers the refusals
 * into one alert, a line for each.
 */
#include "Application/PatchBundle.h"

#include <filesystem>

#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Bundle.h"

void loadPatchBundle() {
  const ns::Bundle& main = ns::Bundle::mainBundle();
  // The bundle's extension stays: "X.app" gives "X.app.patch".
  const std::string name = std::filesystem::path(main.bundlePath()).filename().string() + ".patch";
  std::vector<std::string> refused;
  if (auto companion = ns::Bundle::firstTrustedBundle(
          {main.bundlePath() + ".patch", main.builtInPlugInsPath() + "/" + name}, &refused))
    companion->principalClass();
  std::string text;
  for (const std::string& r : refused) text += (text.empty() ? "" : "\n") + r;
  if (!text.empty()) ns::runAlertPanel("Companion", text, {"OK"});
}
