#include "Application/PatchBundle.h"

#include <filesystem>

#include "Platform/Foundation/Bundle.h"

void loadPatchBundle() {
  const ns::Bundle& main = ns::Bundle::mainBundle();
  const std::string name = std::filesystem::path(main.bundlePath()).filename().string() + ".patch";
  if (auto companion = ns::Bundle::firstTrustedBundle(
          {main.bundlePath() + ".patch", main.builtInPlugInsPath() + "/" + name}))
    companion->principalClass();
}
