// The layout "DefaultOmbrette": a plug-in window whose evaluation view shows
// the weight's name field, and an information panel with the plug-in's
// name, version and what its bundle says it is for. Plug-ins without a layout of their own get it.
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Frameworks/Ombrette/OmbretteLayoutParts.h"
#include "Frameworks/TQAppKit/InfoPanel.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/String.h"

ns::Window* addLayoutPanel(ns::NibLoading& nib, const char* title) {
  auto panel = ns::make<ns::Window>(true);
  panel->setTitle(title);
  nib.addTopLevelObject(panel.get());
  return panel.get();
}

QFormLayout& addPlugInWindows(OmbretteDriver& driver, ns::NibLoading& nib) {
  auto window = ns::make<ns::Window>(false);
  auto* evaluation = new QWidget;
  auto* form = new QFormLayout(evaluation);
  auto* weightName = new QLineEdit;
  weightName->setText("No weight");
  weightName->setEnabled(false);
  form->addRow("Weight:", weightName);
  window->contentView()->layout()->addWidget(evaluation);
  ns::Weak<OmbretteDriver> owner(&driver);
  QObject::connect(weightName, &QLineEdit::editingFinished, weightName,
                   [owner, weightName, action = ns::checkedAction(&driver, "takeWeightNameFrom:")] {
                     if (OmbretteDriver* d = owner.get())
                       ns::runAction([&] {
                         d->perform(action, {ns::String::with(weightName->text().toStdString())});
                       });
                   });
  nib.addTopLevelObject(window.get());
  driver.setMyWindow(window.get());
  driver.setWeightName(weightName);
  addInfoPanel(driver, nib);
  return *form;
}

void addInfoPanel(OmbretteDriver& driver, ns::NibLoading& nib) {
  // What the plug-in's bundle says it is for ("CFBundleGetInfoString").
  auto* about = ns::as<ns::String>(ns::Bundle::bundleForClass(driver.classObject())
                                       .objectForInfoDictionaryKey("CFBundleGetInfoString"));
  auto info = makeInfoPanel(std::string(driver.ombretteName()) + " Info", driver.ombretteName(),
                            driver.ombretteVersion(), about ? about->str() : std::string());
  nib.addTopLevelObject(info.get());
  driver.setMyInfoPanel(info.get());
}

namespace {

bool loadDefaultOmbrette(ns::NibLoading& nib) {
  auto* driver = ns::as<OmbretteDriver>(nib.owner());
  if (!driver) return false;
  addPlugInWindows(*driver, nib);
  return true;
}

}  // namespace

NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "DefaultOmbrette",
                loadDefaultOmbrette)
