#pragma once
// What every plug-in layout starts with: the plug-in window, whose
// evaluation view is a form that begins with the weight's name field (it
// renames the driver's weight when edited), and the information panel with
// the plug-in's name and version; all become the driver's outlets.

#include <QAbstractButton>
#include <QFormLayout>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"

// Answers the evaluation view's form, for the plug-in's own rows.
QFormLayout& addPlugInWindows(OmbretteDriver& driver, ns::NibLoading& nib);

// A panel of that title, which the layout keeps.
ns::Window* addLayoutPanel(ns::NibLoading& nib, const char* title);

// A push button or check box whose clicks send the action to the driver
// through the action funnel (nothing once the driver is gone).
template <class Button>
Button* actionButton(OmbretteDriver& driver, const char* title, const char* action) {
  auto* b = new Button(title);
  ns::Weak<OmbretteDriver> owner(&driver);
  QObject::connect(b, &QAbstractButton::clicked, b, [owner, action] {
    if (OmbretteDriver* d = owner.get())
      ns::runAction([&] { d->perform(action, {ns::Ref<ns::Object>()}); });
  });
  return b;
}
// The information panel alone, for a plug-in whose window comes from
// elsewhere.
void addInfoPanel(OmbretteDriver& driver, ns::NibLoading& nib);
