// The layout "ArcolPatchOmbrette": the plug-in's information panel. Its
// window is the document's, which the driver made before.
#include "Frameworks/Ombrette/OmbretteLayoutParts.h"
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbretteDriver.h"

namespace {

bool loadArcolPatchOmbrette(ns::NibLoading& nib) {
  auto* driver = ns::as<ArcolPatchOmbretteDriver>(nib.owner());
  if (!driver) return false;
  addInfoPanel(*driver, nib);
  return true;
}

}  // namespace

NS_REGISTER_NIB("ArcolPatch", ns::NibRegistry::BundleKind::PlugIn, "ArcolPatchOmbrette",
                loadArcolPatchOmbrette)
