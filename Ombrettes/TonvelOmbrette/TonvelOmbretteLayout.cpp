// The layout "TonvelOmbrette": the plug-in window, whose evaluation view
// shows the weight's name, the information panel, and the plug-in's panels:
// weight function (the weight as text), weight view, Riemann graph, and the
// general, Riemann, tonality, Noll and graphic settings.
#include "Frameworks/Ombrette/OmbretteLayoutParts.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"

namespace {

using Driver = TonvelOmbretteDriver;

ns::Window* addPanel(Driver& driver, ns::NibLoading& nib, Driver::Panel which, const char* title) {
  auto panel = ns::make<ns::Window>(true);
  panel->setTitle(title);
  nib.addTopLevelObject(panel.get());
  driver.setPanel(which, panel.get());
  return panel.get();
}

bool loadTonvelOmbrette(ns::NibLoading& nib) {
  auto* driver = ns::as<Driver>(nib.owner());
  if (!driver) return false;
  addPlugInWindows(*driver, nib);

  auto text = ns::make<ns::TextView>();
  addPanel(*driver, nib, Driver::WeightFunction, "Weight Function")->addSubview(*text);
  driver->setWeightText(text.get());
  auto view = ns::make<WeightView>();
  addPanel(*driver, nib, Driver::WeightViewPanel, "Weight View")->addSubview(*view);
  driver->setWeightView(view.get());
  addPanel(*driver, nib, Driver::RiemannGraph, "Riemann Graph");
  addPanel(*driver, nib, Driver::GraphicPrefs, "Graphic Preferences");
  addPanel(*driver, nib, Driver::GeneralPrefs, "General Preferences");
  addPanel(*driver, nib, Driver::RiemannPrefs, "Riemann Preferences");
  addPanel(*driver, nib, Driver::TonalityPrefs, "Tonality Preferences");
  addPanel(*driver, nib, Driver::NollPrefs, "Noll Preferences");
  return true;
}

}  // namespace

NS_REGISTER_NIB("Tonvel", ns::NibRegistry::BundleKind::PlugIn, "TonvelOmbrette", loadTonvelOmbrette)
