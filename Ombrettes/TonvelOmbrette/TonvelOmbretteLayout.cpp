// The layout "TonvelOmbrette": the plug-in window, whose evaluation view
// shows the weight's name, the information panel, and the plug-in's panels:
// weight function (the weight as text), weight view, Riemann graph, and the
// general, Riemann, tonality, Noll and graphic settings.
#include <QHBoxLayout>

#include "Frameworks/Ombrette/OmbretteLayoutParts.h"
#include "Frameworks/Ombrette/WeightViews/WeightViewControls.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"
#include "Platform/AppKit/ActionFunnel.h"

namespace {

using Driver = TonvelOmbretteDriver;
using ns::Ref;

// Creates the panel and files it with the driver under its enum value, the key by which the
// preferences below get their four panels back.
ns::Window* addPanel(Driver& driver, ns::NibLoading& nib, Driver::Panel which, const char* title) {
  ns::Window* panel = addLayoutPanel(nib, title);
  driver.setPanel(which, panel);
  return panel;
}

// A control whose changes send distanceSliderAction: with its cell.
void sendsDistance(Driver& driver, ns::Cell* cell) {
  // The closure lives as long as the control, so it holds driver and cell weakly and does nothing
  // once the driver is gone. The cell itself goes along as sender because distanceSliderAction
  // tells its controls apart by comparing cell pointers.
  ns::Weak<Driver> owner(&driver);
  ns::Weak<ns::Cell> sender(cell);
  auto send = [owner, sender, action = ns::checkedAction(&driver, "distanceSliderAction:")] {
    if (Driver* d = owner.get())
      ns::runAction([&] { d->perform(action, {Ref<ns::Object>(sender.get())}); });
  };
  QWidget* control = cell->control();
  // A line edit reports on editingFinished, so a half-typed number is not evaluated. A slider's
  // valueChanged also fires on setValue from code, which is why distanceSliderAction blocks its
  // signals while it writes the position back; clicked does not fire when code sets the box.
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    QObject::connect(edit, &QLineEdit::editingFinished, edit, send);
  else if (auto* slider = qobject_cast<QSlider*>(control))
    QObject::connect(slider, &QSlider::valueChanged, slider, send);
  else if (auto* box = qobject_cast<QCheckBox*>(control))
    QObject::connect(box, &QCheckBox::clicked, box, send);
}

void addControls(Driver& driver, QFormLayout& form) {
  Driver::Controls c;
  auto* steps = new QHBoxLayout;
  c.chordSequenceButton = actionButton<QPushButton>(driver, "Chords", "doMakeChordSequence:");
  c.riemannLogicButton =
      actionButton<QPushButton>(driver, "Riemann Logic", "doCalculateRiemannLogic:");
  c.calcBestPathButton = actionButton<QPushButton>(driver, "Best Path", "doCalculatePath:");
  // The weight and calculate buttons stay local: update() enables and disables just the Riemann
  // logic and best path buttons, which it finds in the Controls.
  auto* weightButton = actionButton<QPushButton>(driver, "Weight", "doCalculateWeight:");
  auto* calculate = actionButton<QPushButton>(driver, "Calculate", "doCalculate:");
  for (QWidget* w : std::initializer_list<QWidget*>{c.chordSequenceButton, c.riemannLogicButton,
                                                    c.calcBestPathButton, weightButton, calculate})
    steps->addWidget(w);
  form.addRow("Steps:", steps);
  c.calcAmountField = new QLineEdit;
  c.calcAmountField->setReadOnly(true);
  form.addRow("Calculations:", c.calcAmountField);
  c.chordWeightSwitch = actionButton<QCheckBox>(driver, "Show chord weight", "showWeight:");
  form.addRow(c.chordWeightSwitch);

  c.distanceSlider = new QSlider(Qt::Horizontal);
  // The slider counts whole steps; dividing by sliderSteps gives the position from 0 to 1.
  c.distanceSlider->setRange(0, Driver::sliderSteps);
  c.distanceSliderCell = ns::make<ns::Cell>(c.distanceSlider);
  c.distanceSliderTextField = ns::make<ns::Cell>(new QLineEdit);
  c.distanceTextField = ns::make<ns::Cell>(new QLineEdit);
  c.distanceSliderSwitch = ns::make<ns::Cell>(new QCheckBox("Recalculate at once"));
  auto* distance = new QHBoxLayout;
  for (ns::Cell* cell : {c.distanceSliderCell.get(), c.distanceSliderTextField.get(),
                         c.distanceTextField.get(), c.distanceSliderSwitch.get()}) {
    distance->addWidget(cell->control());
    sendsDistance(driver, cell);
  }
  form.addRow("Distance:", distance);

  c.browser = ns::make<ns::Browser>();
  c.browser->setDelegate(&driver);
  ns::bindAction(*c.browser, &driver, "setSelectedCell:");
  c.browser->setMaxVisibleColumns(2);
  form.addRow(c.browser->widget());
  // Handed over in one move once every control exists; c must not be used after this.
  driver.setControls(std::move(c));
}

bool loadTonvelOmbrette(ns::NibLoading& nib) {
  // An owner of another class is refused before any window is built.
  auto* driver = ns::as<Driver>(nib.owner());
  if (!driver) return false;
  QFormLayout& form = addPlugInWindows(*driver, nib);
  addControls(*driver, form);

  auto text = ns::make<ns::TextView>();
  addPanel(*driver, nib, Driver::WeightFunction, "Weight Function")->addSubview(*text);
  driver->setWeightText(text.get());
  auto view = ns::make<WeightView>();
  view->widget()->setMinimumSize(480, 200);
  addPanel(*driver, nib, Driver::WeightViewPanel, "Weight View")->addSubview(*view);
  driver->setWeightView(view.get());
  auto* graph = new QTableWidget;
  // One selected cell is enough: changedGraphSelection reads the column of the first selected
  // item.
  graph->setSelectionMode(QAbstractItemView::SingleSelection);
  graph->setEditTriggers(QAbstractItemView::NoEditTriggers);
  addPanel(*driver, nib, Driver::RiemannGraph, "Riemann Graph")
      ->contentView()
      ->layout()
      ->addWidget(graph);
  driver->setRiemannGraph(graph);
  ns::Weak<Driver> owner(driver);
  // The sender is null because changedGraphSelection does not read it. Redrawing the graph blocks
  // the table's signals, so this fires for selections and not for a rebuild.
  QObject::connect(graph, &QTableWidget::itemSelectionChanged, graph,
                   [owner, action = ns::checkedAction(driver, "changedGraphSelection:")] {
                     if (Driver* d = owner.get())
                       ns::runAction([&] { d->perform(action, {Ref<ns::Object>()}); });
                   });
  addPanel(*driver, nib, Driver::GraphicPrefs, "Graphic Preferences")
      ->contentView()
      ->layout()
      ->addWidget(new WeightViewControls(*view));
  // These four panels must be filed before makePanels, which dereferences what driver->panel
  // returns for each of them.
  addPanel(*driver, nib, Driver::GeneralPrefs, "General Preferences");
  addPanel(*driver, nib, Driver::RiemannPrefs, "Riemann Preferences");
  addPanel(*driver, nib, Driver::TonalityPrefs, "Tonality Preferences");
  addPanel(*driver, nib, Driver::NollPrefs, "Noll Preferences");
  auto prefs = ns::make<TonvelPreferences>();
  // The owner comes first: the preferences reach the driver and its chord sequence through it, and
  // without it awakeFromNib would find no sequence to take values from.
  prefs->setOwner(driver);
  prefs->makePanels(nib, *driver->panel(Driver::GeneralPrefs), *driver->panel(Driver::RiemannPrefs),
                    *driver->panel(Driver::TonalityPrefs), *driver->panel(Driver::NollPrefs));
  driver->setPreferences(prefs.get());
  // Last, since it fills the controls that makePanels has just created.
  prefs->awakeFromNib();
  return true;
}

}  // namespace

NS_REGISTER_NIB("Tonvel", ns::NibRegistry::BundleKind::PlugIn, "TonvelOmbrette", loadTonvelOmbrette)
