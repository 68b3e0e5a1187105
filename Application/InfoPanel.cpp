// The coordinator's Info panel, the program's "About": its name, version and
// what it is for, closed by its button or Escape.
#include "Frameworks/TQAppKit/InfoPanel.h"

#include "Platform/AppKit/NibRegistry.h"

NS_REGISTER_NIB("OmbrinoApp", ns::NibRegistry::BundleKind::Application, "Info",
                [](ns::NibLoading& nib) {
                  auto panel = makeInfoPanel(
                      "About Ombrino", "Ombrino", TQ_VERSION,
                      "A workbench for the analysis and the expressive performance of scores.");
                  nib.addTopLevelObject(panel.get());
                  return nib.connect(nib.owner(), "infoPanel", panel.get());
                })
