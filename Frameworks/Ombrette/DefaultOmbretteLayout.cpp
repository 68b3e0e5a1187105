// The layout "DefaultOmbrette": a plug-in window whose evaluation view shows
// the weight's name field, and an information panel with the plug-in's
// name and version. Plug-ins without a layout of their own get it.
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Frameworks/Ombrette/OmbretteLayoutParts.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"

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
  QObject::connect(weightName, &QLineEdit::editingFinished, weightName, [owner, weightName] {
    if (OmbretteDriver* d = owner.get())
      ns::runAction([&] {
        d->perform("takeWeightNameFrom:", {ns::String::with(weightName->text().toStdString())});
      });
  });
  auto info = ns::make<ns::Window>(true);
  info->setTitle("Info");
  info->contentView()->layout()->addWidget(new QLabel(
      QString::fromStdString(std::string(driver.ombretteName()) + " " + driver.ombretteVersion())));
  nib.addTopLevelObject(window.get());
  nib.addTopLevelObject(info.get());
  driver.setMyWindow(window.get());
  driver.setMyInfoPanel(info.get());
  driver.setWeightName(weightName);
  return *form;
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
