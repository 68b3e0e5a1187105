// The theory settings' part of the layout "TonvelOmbrette": the rows of the
// settings table on the general, Riemann, tonality and Noll panels, and
// each panel's buttons, every one sending its action through the action
// funnel.
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"
#include "Ombrettes/TonvelOmbrette/TonvelPreferences.h"
#include "Platform/AppKit/ActionFunnel.h"

namespace {

QFormLayout& formOf(ns::Window& panel) {
  auto* form = new QFormLayout;
  static_cast<QBoxLayout*>(panel.contentView()->layout())->addLayout(form);
  return *form;
}

// A button that sends the action to the target.
QPushButton* actionButton(const char* title, ns::Object* target, const char* action) {
  auto* b = new QPushButton(title);
  ns::Weak<ns::Object> to(target);
  QObject::connect(b, &QAbstractButton::clicked, b,
                   [to, action = ns::checkedAction(target, action)] {
                     if (ns::Object* t = to.get()) ns::sendAction(t, action, nullptr);
                   });
  return b;
}

// Loading and saving a set, the defaults of its panel, and Reset, Cancel
// and OK, which close the panel.
void setButtons(QFormLayout& form, ns::Window& panel, TonvelPreferences& prefs,
                TonvelOmbretteDriver& driver, const char* load, const char* save,
                const char* defaults) {
  auto* row = new QHBoxLayout;
  if (load) row->addWidget(actionButton("Load Set...", &prefs, load));
  if (save) row->addWidget(actionButton("Save Set...", &prefs, save));
  if (defaults) row->addWidget(actionButton("Defaults", &driver, defaults));
  prefs.addPanel(panel);
  prefs.addPanelButtons(*row, panel);
  form.addRow(row);
}

}  // namespace

void TonvelPreferences::makePanels(ns::NibLoading& nib, ns::Window& general, ns::Window& riemann,
                                   ns::Window& tonality, ns::Window& noll) {
  auto* driver = ns::as<TonvelOmbretteDriver>(owner());
  if (!driver) return;

  QFormLayout& g = formOf(general);
  settings_.layOut(General, g, nib, this);
  g.addRow(actionButton("Set Weight Profile", this, "setWeightPrefs:"));
  auto* space = new QHBoxLayout;
  auto fileName = ns::make<ns::Cell>(new QLineEdit);
  static_cast<QLineEdit*>(fileName->control())->setReadOnly(true);
  space->addWidget(fileName->control());
  space->addWidget(actionButton("Load Space...", this, "loadNewSpace:"));
  g.addRow("Harmonic Space:", space);
  settings_.addOutlet("tonvelFileNameTextField", fileName.get());
  setButtons(g, general, *this, *driver, nullptr, nullptr, nullptr);

  QFormLayout& r = formOf(riemann);
  settings_.layOut(Riemann, r, nib, this);
  setButtons(r, riemann, *this, *driver,
             "loadRiemannSet:", "saveRiemannSet:", "resetRiemannDefaultValues:");

  QFormLayout& t = formOf(tonality);
  settings_.layOut(Tonality, t, nib, this);
  setButtons(t, tonality, *this, *driver,
             "loadTonalitySet:", "saveTonalitySet:", "resetTonalityDefaultValues:");

  QFormLayout& n = formOf(noll);
  settings_.layOut(Noll, n, nib, this);
  setButtons(n, noll, *this, *driver, "loadNollSet:", "saveNollSet:", "resetNollDefaultValues:");
}
