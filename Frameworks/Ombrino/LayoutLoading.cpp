#include "Frameworks/Ombrino/LayoutLoading.h"

#include <filesystem>

#include "Platform/AppKit/NibRegistry.h"

bool loadLayoutFromBundle(const std::string& name, ns::Bundle& bundle, ns::Object* owner) {
  namespace fs = std::filesystem;
  std::string layout = fs::path(name).filename().string();
  auto table = ns::Dictionary::mutableDictionary();
  if (owner) table->setObjectForKey(owner, "NSOwner");
  using Kind = ns::NibRegistry::BundleKind;
  std::vector<std::string> candidates;
  if (&bundle != &ns::Bundle::mainBundle()) {
    candidates.push_back(fs::path(bundle.bundlePath()).stem().string());
  } else {
    for (Kind kind : {Kind::Application, Kind::Framework})
      for (auto& b : ns::NibRegistry::bundlesOfKind(kind)) candidates.push_back(b);
  }
  for (const auto& b : candidates)
    if (ns::NibRegistry::bundleHoldsNib(b, layout))
      return ns::NibRegistry::loadNibFromBundle(b, layout, *table);
  return false;
}
