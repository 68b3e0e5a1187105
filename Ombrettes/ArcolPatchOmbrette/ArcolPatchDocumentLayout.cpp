// The layout "ArcolPatchDocument", owned by the window controller: the
// patch window (melody tables and texts, the calculations, results,
// polynomial and result tables, rates, signature and spectrum), the panel
// of the transformation choice and the text results panel. Every control
// sends its action through the funnel; an action its target does not answer
// is a fault of the layout, refused when it loads.
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbretteDriver.h"
#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"
#include "Ombrettes/ArcolPatchOmbrette/MotifTransformationsSelector.h"
#include "Ombrettes/ArcolPatchOmbrette/TextResultsPanelController.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Exception.h"

namespace {

using ns::Ref;
using Controller = FigurelWindowController;
using Panel = TextResultsPanelController;

// The cell sends the action to the target, with itself (or the sender
// given) as the action's sender: a button when clicked, a field when its
// editing ends.
void sends(ns::Cell& cell, ns::Object& target, const char* action, ns::Object* sender = nullptr) {
  if (!target.respondsTo(action))
    ns::Exception::raise(ns::InternalInconsistencyException,
                         target.className() + " does not answer the layout's action " + action);
  // The connection lives as long as the control, which may outlast the target or the sender, so
  // both are held weakly: a target that has gone makes the click do nothing. The action is kept as
  // a bare pointer and must therefore be a literal or otherwise outlive the control.
  ns::Weak<ns::Object> to(&target);
  ns::Weak<ns::Object> from(sender ? sender : &cell);
  auto send = [to, from, action] {
    if (ns::Object* t = to.get()) ns::sendAction(t, action, from.get());
  };
  // The control is also the connection's context, so Qt drops the connection with it. Check boxes
  // count as buttons here; a control that is neither a button nor a line edit is left unconnected.
  // Calling this twice for one cell adds a second action, and Qt runs them in the order they were
  // connected.
  QWidget* control = cell.control();
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    QObject::connect(button, &QAbstractButton::clicked, button, send);
  else if (auto* edit = qobject_cast<QLineEdit*>(control))
    QObject::connect(edit, &QLineEdit::editingFinished, edit, send);
}

// A field that is not editable is read-only rather than disabled, so its text can still be
// selected and copied.
Ref<ns::Cell> field(const char* text = "", bool editable = true) {
  auto* edit = new QLineEdit(QString::fromUtf8(text));
  edit->setReadOnly(!editable);
  return ns::make<ns::Cell>(edit);
}

Ref<ns::Cell> pushButton(const char* title) { return ns::make<ns::Cell>(new QPushButton(title)); }

Ref<ns::Cell> checkBox(const char* title) { return ns::make<ns::Cell>(new QCheckBox(title)); }

// A table whose columns are known by these identifiers and titled so.
Ref<ns::TableView> table(std::initializer_list<std::pair<const char*, const char*>> columns,
                         bool editable, int width, int height) {
  // The identifier is the key a column is known by in code, while the title is only what the
  // header shows, as with "length" and "Size" in the signature table.
  auto view = ns::make<ns::TableView>();
  for (auto [identifier, title] : columns) {
    auto column = ns::make<ns::TableColumn>(ns::String::with(identifier).get());
    column->setHeaderTitle(title);
    column->setEditable(editable);
    view->addTableColumn(column.get());
  }
  view->widget()->setMinimumSize(width, height);
  view->widget()->setWordWrap(false);
  // Tables of known columns share their width out; the polynomial table's
  // last column (the polynomial) takes what the values leave.
  if (columns.size() > 0)
    view->widget()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  else
    view->widget()->horizontalHeader()->setStretchLastSection(true);
  return view;
}

QGroupBox* group(const char* title, QLayout* layout) {
  auto* box = new QGroupBox(title);
  box->setLayout(layout);
  return box;
}

// The layout has no parent yet. Its widgets get theirs when the layout is put, directly or through
// other layouts, on a widget, so each row made here must end up in one.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
  auto* line = new QHBoxLayout;
  for (QWidget* w : widgets) line->addWidget(w);
  return line;
}

// The table's row has no label and spans the form. extra may be null, as for melody 1, and then
// adds no row.
QWidget* melodyGroup(const char* title, ns::Cell& text, ns::TableView& view, ns::Cell& scaling,
                     QWidget* extra) {
  auto* form = new QFormLayout;
  form->addRow("Tones (e,h):", text.control());
  form->addRow(view.widget());
  form->addRow("E scaling:", scaling.control());
  if (extra) form->addRow(extra);
  return group(title, form);
}

// The transformation choice: the eight cells of bits 0 to 7 and the presets.
Ref<ns::Window> makeFilterPanel(MotifTransformationsSelector& selector) {
  auto panel = ns::make<ns::Window>(true);
  panel->setTitle("Transformations");
  auto matrix = ns::make<ns::Matrix>(2, 4, ns::Matrix::CellKind::CheckBox);
  static constexpr const char* titles[MotifTransformationsSelector::cellCount] = {
      "Identity (M)",
      "Inversion (MU)",
      "Retrograde (K)",
      "Retrograde inversion (KU)",
      "Stretched identity (SM)",
      "Stretched inversion (SMU)",
      "Stretched retrograde (SK)",
      "Stretched retrograde inversion (SKU)"};
  for (std::int64_t bit = 0; bit < 8; ++bit) {
    // Four bits fill a row, so the unstretched transformations stand above their stretched
    // counterparts. Bit 5 goes to row 1, column 1 and is titles[5], "Stretched inversion (SMU)",
    // just below bit 1, "Inversion (MU)". The order of the titles must follow the bits.
    ns::Cell* cell = matrix->cellAtRowColumn(bit / 4, bit % 4);
    cell->setTag(bit);
    cell->setStringValue(titles[bit]);
    // The connection belongs to a control inside this matrix; a counted reference captured there
    // could keep the matrix alive through its own cell, so weak ones are used.
    ns::Weak<ns::Matrix> held(matrix.get());
    ns::Weak<ns::Cell> clicked(cell);
    // The matrix is the sender, its selected cell the one clicked.
    QObject::connect(static_cast<QAbstractButton*>(cell->control()), &QAbstractButton::clicked,
                     cell->control(), [held, clicked] {
                       if (ns::Matrix* m = held.get()) m->selectCell(clicked.get());
                     });
    // Connected after the selecting function above, because Qt calls slots in connection order:
    // the matrix has already selected the clicked cell when buttonClicked: arrives. Swapping the
    // two would show the selector the previous cell.
    sends(*cell, selector, "buttonClicked:", matrix.get());
  }
  auto menu = ns::make<ns::PopUpButton>();
  // The tags are masks over the cell bits: 1 is bit 0 alone, 15 is 1 + 2 + 4 + 8 for the upper
  // row, and 255 sets all eight. "Custom" carries 0, the mask of no cell.
  const std::pair<const char*, std::int64_t> presets[] = {
      {"Custom", 0}, {"Identity", 1}, {"Unstretched (M, MU, K, KU)", 15}, {"All eight", 255}};
  for (auto [title, tag] : presets) menu->addItem(title, "", tag);
  ns::bindAction(*menu, &selector, "menuItemSelected:");
  auto* box = new QVBoxLayout;
  box->addLayout(row({new QLabel("Presets:"), menu->widget()}));
  box->addWidget(matrix->widget());
  panel->contentView()->layout()->addWidget(group("Transformations compared", box));
  // The selector gets its matrix and menu here, well before loadArcolPatchDocument wakes it.
  selector.setButtonMatrix(matrix.get());
  selector.setSymmetrieMenu(menu.get());
  return panel;
}

// Gathers the controls the panel has to reach in c while laying them out, then hands c over at the
// end. The buttons made from the list below and the viewer button only send actions, so they are
// not part of it.
Ref<ns::Window> makeTextPanel(Panel& panel) {
  auto window = ns::make<ns::Window>(true);
  window->setTitle("Text Results");
  Panel::Controls c;
  c.textView = ns::make<ns::TextView>();
  c.textView->widget()->setMinimumSize(560, 360);
  c.reducedComplexButton = pushButton("Reduced Complex");
  c.melodyButton = pushButton("Melodies");
  c.motivsButton = pushButton("Motifs");
  c.homologyProgramHostField = field();
  c.homologyProgramExecutableField = field();
  // This field and the four switches send no action when changed; the panel has them only through
  // its controls.
  c.codeBaseField = field("~/JavaView");
  c.jvxSwitch = checkBox("JVX model");
  c.cofactorSwitch = checkBox("Melody numbers");
  c.keyboardSwitch = checkBox("Keyboard vectors");
  c.lispSwitch = checkBox("Lisp");
  sends(*c.reducedComplexButton, panel, "showReducedComplex:");
  sends(*c.melodyButton, panel, "showMelodies:");
  sends(*c.motivsButton, panel, "showMotivs:");
  sends(*c.homologyProgramHostField, panel, "setHomologyProgramHostName:");
  sends(*c.homologyProgramExecutableField, panel, "setHomologyProgramExecutableName:");
  auto* shows = new QGridLayout;
  shows->addWidget(c.reducedComplexButton->control(), 0, 0);
  shows->addWidget(c.melodyButton->control(), 0, 1);
  shows->addWidget(c.motivsButton->control(), 0, 2);
  const std::pair<const char*, const char*> more[] = {
      {"Components", "showComponents:"},
      {"Orbits", "showAlleMotivBahnen:"},
      {"Orbit Dictionaries", "showAlleMotivBahnenDictionaries:"},
      {"Self-Transformations", "showAlleSelbstTransformationen:"},
      {"Homology Input", "showHomologyInput:"},
      {"Homology Output", "showHomologyOutput:"},
      {"Faces and Betti Numbers", "showHomologyFacesAndHomologies:"},
  };
  // The three buttons above take columns 0 to 2 of row 0, so counting goes on at 3. With five
  // columns, 3 lands at (0, 3), 5 at (1, 0) and the last, 9, at (1, 4). A further button placed
  // above by hand needs a higher start.
  int at = 3;
  for (auto [title, action] : more) {
    Ref<ns::Cell> button = pushButton(title);
    sends(*button, panel, action);
    shows->addWidget(button->control(), at / 5, at % 5);
    ++at;
  }
  Ref<ns::Cell> viewer = pushButton("Show in JavaView");
  sends(*viewer, panel, "showTextInJavaView:");
  auto* switches = row({c.jvxSwitch->control(), c.cofactorSwitch->control(),
                        c.keyboardSwitch->control(), c.lispSwitch->control()});
  switches->addStretch();
  auto* settings = new QFormLayout;
  settings->addRow("Homology host:", c.homologyProgramHostField->control());
  settings->addRow("Homology program:", c.homologyProgramExecutableField->control());
  settings->addRow("Viewer code base:", c.codeBaseField->control());
  auto* box = new QVBoxLayout;
  box->addLayout(shows);
  box->addLayout(switches);
  // Stretch 1 gives the text view the spare height, while the other rows keep theirs.
  box->addWidget(c.textView->widget(), 1);
  box->addLayout(settings);
  box->addLayout(row({viewer->control()}));
  auto* content = new QWidget;
  content->setLayout(box);
  window->contentView()->layout()->addWidget(content);
  // c is moved from here, so anything that still needs its controls must come before.
  panel.setControls(std::move(c));
  return window;
}

// An owner of another class is refused before anything is built. Otherwise the order follows the
// targets: sends asks each target whether it answers, so the selector, the text controller and the
// panels must exist before the buttons that address them.
bool loadArcolPatchDocument(ns::NibLoading& nib) {
  auto* controller = ns::as<Controller>(nib.owner());
  if (!controller) return false;
  auto window = ns::make<ns::Window>(false);
  Controller::Controls c;
  c.motifTransformationSelector = ns::make<MotifTransformationsSelector>();
  c.textResultsPanelController = ns::make<Panel>();
  c.motifFilterPanel = makeFilterPanel(*c.motifTransformationSelector);
  c.textResultsPanel = makeTextPanel(*c.textResultsPanelController);

  c.melodyTextField1 = field();
  c.melodyTextField2 = field();
  c.melodyTableView1 = table({{"E", "E"}, {"H", "H"}}, true, 180, 220);
  c.melodyTableView2 = table({{"E", "E"}, {"H", "H"}}, true, 180, 220);
  c.eScalingTextField1 = field("1");
  c.eScalingTextField2 = field("1");
  c.importAsMelodyTableDataSwitch2 = checkBox("Import into melody 2");
  c.resultTableView = table({{"E", "E"}, {"H", "H"}, {"W", "W"}}, false, 300, 220);
  // Starts without columns, which also makes table() choose the stretched last section instead of
  // equal shares.
  c.polynomTableView = table({}, false, 420, 220);
  c.weightDistributorTextField = field("1");
  c.weightNameTextField = field("No weight");
  // The name cannot be edited while the field reads "No weight"; it starts disabled.
  c.weightNameTextField->control()->setEnabled(false);
  c.symmetrieRateField = field("", false);
  c.classRateField = field("", false);
  c.orbitMinTextField = field();
  c.orbitMaxTextField = field();
  c.signaturesField = ns::make<ns::Cell>(new QLabel("Signature"));
  c.spectrumField = ns::make<ns::Cell>(new QLabel("Stretch spectrum"));
  c.signatureTableView = table({{"length", "Size"}, {"number", "Facets"}}, false, 140, 140);
  c.spectrumTableView = table({{"factor", "Factor"}, {"count", "Count"}}, false, 140, 140);
  // These two tables alone are given the controller as data source and delegate here; the melody,
  // result and polynomial tables are handed over without one.
  for (ns::TableView* view : {c.signatureTableView.get(), c.spectrumTableView.get()}) {
    view->setDataSource(controller);
    view->setDelegate(controller);
    view->widget()->horizontalHeader()->setSectionsClickable(false);
  }
  c.calculateButton = pushButton("Calculate All");
  c.calculateMotifsButton = pushButton("Motifs");
  c.calculateComplexButton = pushButton("Complex");
  c.calculateBahnenButton = pushButton("Orbits");
  Ref<ns::Cell> weightButton = pushButton("Weight");
  Ref<ns::Cell> textsButton = pushButton("Tables to Texts");
  c.motifFilterPanelButton = pushButton("Transformations...");
  c.detailsButton = pushButton("Text Results...");
  c.showReducedComplexButton = pushButton("Show Reduced Complex");
  c.showOrbitsButton = pushButton("Show Orbits");

  // Both melody fields send the same action, so the sender is what tells the controller which
  // melody was edited. The two orbit limits below work the same way.
  sends(*c.melodyTextField1, *controller, "setMelodie:");
  sends(*c.melodyTextField2, *controller, "setMelodie:");
  sends(*c.orbitMinTextField, *controller, "setOrbitConstraint:");
  sends(*c.orbitMaxTextField, *controller, "setOrbitConstraint:");
  sends(*c.calculateButton, *controller, "calculateAll:");
  sends(*c.calculateMotifsButton, *controller, "calculateMotifs:");
  sends(*c.calculateComplexButton, *controller, "calculateComplex:");
  sends(*c.calculateBahnenButton, *controller, "calculateBahnen:");
  sends(*weightButton, *controller, "calculateWeight:");
  sends(*textsButton, *controller, "setMelodieTextFieldsFromTableViews:");
  // The window itself is the target, so opening the panel does not pass through the controller.
  sends(*c.motifFilterPanelButton, *c.motifFilterPanel, "orderFront:");
  sends(*c.detailsButton, *c.textResultsPanel, "orderFront:");
  // Two actions on one button, run in this order: the text is asked for first, then the panel
  // comes to the front. The orbits button below does the same.
  sends(*c.showReducedComplexButton, *c.textResultsPanelController, "showReducedComplex:");
  sends(*c.showReducedComplexButton, *c.textResultsPanel, "orderFront:");
  sends(*c.showOrbitsButton, *c.textResultsPanelController, "showAlleMotivBahnen:");
  sends(*c.showOrbitsButton, *c.textResultsPanel, "orderFront:");
  // The weight's name renames the driver's weight, whichever driver holds
  // the window by then.
  auto* name = static_cast<QLineEdit*>(c.weightNameTextField->control());
  ns::Weak<Controller> owner(controller);
  // Not done with sends, because the target is looked up at each edit and the argument is the
  // typed text instead of the cell. The action is checked once, while loading. If the controller
  // has gone or holds no driver, the edit has no effect.
  QObject::connect(
      name, &QLineEdit::editingFinished, name,
      [owner, name,
       action = ns::checkedAction(controller->ombretteDriver(), "takeWeightNameFrom:")] {
        if (Controller* o = owner.get())
          if (ArcolPatchOmbretteDriver* driver = o->ombretteDriver())
            ns::runAction(
                [&] { driver->perform(action, {ns::String::with(name->text().toStdString())}); });
      });

  auto* melodies = new QHBoxLayout;
  melodies->addWidget(melodyGroup("Melody 1", *c.melodyTextField1, *c.melodyTableView1,
                                  *c.eScalingTextField1, nullptr));
  melodies->addWidget(melodyGroup("Melody 2 (empty: melody 1 with itself)", *c.melodyTextField2,
                                  *c.melodyTableView2, *c.eScalingTextField2,
                                  c.importAsMelodyTableDataSwitch2->control()));
  auto* rates = new QFormLayout;
  rates->addRow("Symmetry rate:", c.symmetrieRateField->control());
  rates->addRow("Class rate (3 tones):", c.classRateField->control());
  rates->addRow("Smallest orbit motif:", c.orbitMinTextField->control());
  rates->addRow("Largest orbit motif:", c.orbitMaxTextField->control());
  auto* structure = new QGridLayout;
  structure->addWidget(c.signaturesField->control(), 0, 0);
  structure->addWidget(c.spectrumField->control(), 0, 1);
  structure->addWidget(c.signatureTableView->widget(), 1, 0);
  structure->addWidget(c.spectrumTableView->widget(), 1, 1);
  auto* analysis = new QVBoxLayout;
  analysis->addLayout(rates);
  analysis->addLayout(structure);
  melodies->addWidget(group("Analysis", analysis));

  auto* weights = new QFormLayout;
  weights->addRow("Values (v or v*weight, by \",\"):", c.weightDistributorTextField->control());
  weights->addRow("Weight:", c.weightNameTextField->control());
  auto* tables = new QHBoxLayout;
  tables->addWidget(c.resultTableView->widget());
  // The polynomial table takes the spare width, and the result table beside it none of it.
  tables->addWidget(c.polynomTableView->widget(), 1);
  auto* results = new QVBoxLayout;
  results->addLayout(weights);
  results->addLayout(tables);

  auto* calculations = row({c.calculateButton->control(), c.calculateMotifsButton->control(),
                            c.calculateComplexButton->control(), c.calculateBahnenButton->control(),
                            weightButton->control(), textsButton->control()});
  calculations->addStretch();
  auto* panels = row({c.motifFilterPanelButton->control(), c.detailsButton->control(),
                      c.showReducedComplexButton->control(), c.showOrbitsButton->control()});
  panels->addStretch();
  auto* content = new QWidget;
  // Constructing the layout on content installs it there, so the rows and groups added below come
  // under that widget.
  auto* all = new QVBoxLayout(content);
  all->addLayout(melodies);
  all->addLayout(calculations);
  // The results take the window's spare height; the melodies and button rows do not ask for it.
  all->addWidget(group("Weights of the tones' stars", results), 1);
  all->addLayout(panels);
  window->contentView()->layout()->addWidget(content);

  // The controllers live with their owner, which holds them: the text
  // panel's ends the viewers it started when the window goes.
  for (ns::Window* w : {window.get(), c.motifFilterPanel.get(), c.textResultsPanel.get()})
    nib.addTopLevelObject(w);
  // The owners are set while c still holds both controllers, and before either is woken.
  c.motifTransformationSelector->setOwner(controller);
  c.textResultsPanelController->setOwner(controller);
  // Own references are taken because c is moved into the controller next and can no longer be
  // relied on to reach them.
  Ref<MotifTransformationsSelector> selector = c.motifTransformationSelector;
  Ref<Panel> panel = c.textResultsPanelController;
  controller->setControls(std::move(c));
  controller->setWindow(window.get());
  // Waking comes last, once owners, controls and window are all in place, so awakeFromNib can use
  // any of them.
  selector->awakeFromNib();
  panel->awakeFromNib();
  return true;
}

}  // namespace

// The nib name must equal ArcolPatchDocument::windowNibName, which the document passes to its
// window controller; if only one of them is renamed, the window's layout is no longer found.
NS_REGISTER_NIB("ArcolPatch", ns::NibRegistry::BundleKind::PlugIn, "ArcolPatchDocument",
                loadArcolPatchDocument)
