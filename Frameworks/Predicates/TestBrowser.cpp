#include "Frameworks/Predicates/TestBrowser.h"

#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Window.h"

NS_REGISTER_CLASS(TestBrowser, ns::WindowController, 0)

NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "TestBrowser",
                [](ns::NibLoading& nib) {
                  auto window = ns::make<ns::Window>(false);
                  nib.addTopLevelObject(window.get());
                  return nib.connect(nib.owner(), "window", window.get());
                })
