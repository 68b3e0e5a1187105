// The layouts of the mark-shaping plug-in. "AspexaOmbrette": the plug-in
// window (weight buttons, the custom weight's coordinates and value name,
// the section buttons, the preferences table), the absolute dynamics,
// relative dynamics and tempo panels, and the calculator and preferences,
// made by class name from the analysis library. The sections
// "Articulation" (its values, names and the two switches), "Arpeggio",
// "Ornaments" (with the ornament types), "Tuning" and "Other" come when
// first shown.
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "Frameworks/Ombrette/OmbretteLayoutParts.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Ombrettes/AspexaOmbrette/AspexaOmbretteDriver.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/TextView.h"
#include "Platform/Foundation/String.h"

namespace {

using Driver = AspexaOmbretteDriver;
using Group = AspexaPreferences::Group;
using ns::Ref;

// A button that sends the action to the target, the sender given.
QPushButton* actionButton(const char* title, ns::Object* target, const char* action,
                          ns::Object* sender = nullptr) {
  // The selector goes through checkedAction once, while the button is being made; a click only
  // sends the stored result.
  auto* b = new QPushButton(title);
  // Both ends are held weakly: once the target is gone a click does nothing, and an absent sender
  // reaches the action as null.
  ns::Weak<ns::Object> to(target), from(sender);
  QObject::connect(b, &QAbstractButton::clicked, b,
                   [to, from, action = ns::checkedAction(target, action)] {
                     if (ns::Object* t = to.get()) ns::sendAction(t, action, from.get());
                   });
  return b;
}

// The panel goes both to the loading layout, as a top-level object, and to the driver, whose
// reference keeps the returned plain pointer valid after this function ends.
ns::Window* addPanel(Driver& driver, ns::NibLoading& nib, Driver::Panel which, const char* title) {
  auto panel = ns::make<ns::Window>(true);
  // The title must be set before setPanel, which brings back the frame saved under that title.
  panel->setTitle(title);
  nib.addTopLevelObject(panel.get());
  driver.setPanel(which, panel.get());
  return panel.get();
}

// The cast is unchecked, so the window passed in must have a box layout on its content view. The
// callers here pass the panels that addPanel made.
QBoxLayout& contentOf(ns::Window& panel) {
  return *static_cast<QBoxLayout*>(panel.contentView()->layout());
}

// A titled matrix of one column, its cells tagged by row; only the first
// column of a panel numbers its rows.
Ref<ns::Matrix> column(QHBoxLayout& row, ns::NibLoading& nib, const char* title, std::int64_t count,
                       ns::Matrix::CellKind kind, int width) {
  // Read before this column joins the row at the end. In an empty row the first column, "Name",
  // gets the numbers; the later ones find one or two items there already and get blank row titles
  // of no width.
  const bool numbered = row.count() == 0;
  auto* area = new QWidget;
  TitledMatrixShape shape;
  // Only the width is chosen here; the height stays the shape's own default, which the largest
  // size below also builds on.
  shape.cell = {width, shape.cell.height()};
  shape.rowTitleWidth = numbered ? 28 : 0;
  // Every mark shows: the absolute dynamics are the longest group.
  shape.largest = {width + 40, 20 * (shape.cell.height() + ns::Matrix::cellSpacing) + 8};
  auto matrix = addTitledMatrix(*area, nib, count, 1, kind, shape);
  // One title per row is added even when the column is not numbered, so the titles match the rows
  // in count.
  auto rows = ns::Array::mutableArray();
  for (std::int64_t i = 0; i < count; ++i) {
    rows->addObject(ns::String::with(numbered ? std::to_string(i + 1) : ""));
    // Tags count from 0 while the visible numbers count from 1: the row titled 4 has tag 3.
    matrix->cellAtRowColumn(i, 0)->setTag(i);
  }
  auto columns = ns::Array::mutableArray();
  columns->addObject(ns::String::with(title));
  tqTitledScrollView(*matrix)->setHorizontalTitlesVerticalTitles(columns.get(), rows.get());
  row.addWidget(area);
  return matrix;
}

// Connects each text field of a one-column matrix to the preferences. The action goes out on
// Return or when the field loses focus, not at each keystroke, and its sender is the whole matrix,
// not the edited cell. Cells without a line edit are passed over.
void sendsWhenEdited(ns::Matrix& matrix, AspexaPreferences& prefs, const char* action) {
  ns::Weak<AspexaPreferences> to(&prefs);
  ns::Weak<ns::Matrix> from(&matrix);
  for (std::int64_t i = 0; i < matrix.numberOfRows(); ++i)
    if (auto* edit = qobject_cast<QLineEdit*>(matrix.cellAtRowColumn(i, 0)->control()))
      QObject::connect(edit, &QLineEdit::editingFinished, edit,
                       [to, from, action = ns::checkedAction(&prefs, action)] {
                         if (AspexaPreferences* p = to.get()) ns::sendAction(p, action, from.get());
                       });
}

// What differs between the groups of marks. The group sets the number of rows and brings in the
// sliders or the tolerance field; the last three strings are actions sent to the preferences, so
// each must name an operation they have.
struct GroupPanel {
  Group group;
  const char* valueTitle;
  const char* take;
  const char* resetValues;
  const char* resetNames;
};

// A group's names and values (and the levels as sliders for the absolute
// dynamics), with the default and panel buttons below.
void addGroup(ns::Window& panel, ns::NibLoading& nib, AspexaPreferences& prefs,
              const GroupPanel& g) {
  // All columns of the panel take their row count from here, so row i means the same mark in each
  // of them.
  const std::int64_t n = AspexaPreferences::countOf(g.group);
  auto* matrices = new QHBoxLayout;
  // The names have to be made first, because the first column in the row is the one that carries
  // the numbers.
  auto names = column(*matrices, nib, "Name", n, ns::Matrix::CellKind::TextField, 132);
  auto values = column(*matrices, nib, g.valueTitle, n, ns::Matrix::CellKind::TextField, 72);
  prefs.setNameMatrix(g.group, names.get());
  prefs.setValueMatrix(g.group, values.get());
  // Names and values send the same action; only the matrix given as sender differs.
  sendsWhenEdited(*names, prefs, g.take);
  sendsWhenEdited(*values, prefs, g.take);
  if (g.group == AspexaPreferences::AbsDyn) {
    auto sliders = column(*matrices, nib, "Level", n, ns::Matrix::CellKind::Slider, 140);
    for (std::int64_t i = 0; i < n; ++i) {
      auto* slider = static_cast<QSlider*>(sliders->cellAtRowColumn(i, 0)->control());
      // The range must be set before values are shown: a Qt slider starts with 0 to 99 and would
      // hold a value of 120 at 99.
      slider->setRange(0, 127);
      slider->setEnabled(false);  // shows the values; they are typed
    }
    prefs.setAbsDynSlideMatrix(sliders.get());
  }
  QBoxLayout& content = contentOf(panel);
  matrices->addStretch();  // the columns side by side, the room after them
  content.addLayout(matrices);
  // The tolerance is one number for the whole relative dynamics group, so it gets a form row of
  // its own below the matrices.
  if (g.group == AspexaPreferences::RelDyn) {
    auto* form = new QFormLayout;
    auto tolerance = ns::make<ns::Cell>(new QLineEdit);
    form->addRow("Tolerance:", tolerance->control());
    prefs.setRelDynToleranceField(tolerance.get());
    ns::Weak<AspexaPreferences> to(&prefs);
    // An edit here sends the group's usual take action but with a null sender, since the field
    // belongs to no matrix. The action therefore has to cope with both a matrix and null.
    QObject::connect(static_cast<QLineEdit*>(tolerance->control()), &QLineEdit::editingFinished,
                     tolerance->control(), [to, take = ns::checkedAction(&prefs, g.take)] {
                       if (AspexaPreferences* p = to.get()) ns::sendAction(p, take, nullptr);
                     });
    content.addLayout(form);
  }
  // Both reset buttons go to the preferences without a sender.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(actionButton("Default Values", &prefs, g.resetValues));
  buttons->addWidget(actionButton("Default Names", &prefs, g.resetNames));
  prefs.addPanelButtons(*buttons, panel);
  prefs.addPanel(panel);
  content.addLayout(buttons);
}

// The window's rows: weights, custom coordinates, value name, sections and
// the preferences table.
void addControls(Driver& driver, QFormLayout& form, AspexaPreferences& prefs) {
  auto* weights = new QHBoxLayout;
  // Only the first entry spells out std::pair; the list's type is deduced from it and the other
  // braces follow. A new button needs just another title and an action of the driver.
  for (auto [title, action] : {std::pair{"Dynamics", "doMakeDynaWeight:"},
                               {"Tempo", "doMakeTempoWeight:"},
                               {"Articulation", "doMakeArtiWeight:"},
                               {"Custom 1D", "doMakeCustom1DWeight:"},
                               {"Custom 2D", "doMakeCustom2DWeight:"}})
    weights->addWidget(actionButton(title, &driver, action));
  form.addRow("Make Weight:", weights);

  auto* coordinates = new QHBoxLayout;
  std::array<Ref<ns::PopUpButton>, 2> popUps;
  for (std::size_t k = 0; k < popUps.size(); ++k) {
    popUps[k] = ns::make<ns::PopUpButton>();
    // Tags restart at 0 for each pop-up, so the same letter has the same tag in both: E is 0, H is
    // 1 and C is 5.
    int tag = 0;
    for (const char* name : {"E", "H", "L", "D", "G", "C"}) popUps[k]->addItem(name, "", tag++);
    // The first pop-up starts on E and the second on H, so a custom weight of two coordinates
    // begins with two different ones.
    popUps[k]->selectItemAtIndex(k);
    coordinates->addWidget(popUps[k]->widget());
  }
  coordinates->addStretch();
  form.addRow("Custom Coordinates:", coordinates);
  // The driver's references keep the pop-ups alive once the local array is gone.
  driver.setCoordPopUps(popUps[0].get(), popUps[1].get());
  auto* valueName = new QLineEdit;
  form.addRow("Custom Value:", valueName);
  // The form owns the line edit; the driver keeps only a guarded pointer, which turns null when
  // the widget is deleted.
  driver.setValueNameField(valueName);

  // These buttons reach the driver's show methods, which ask for a section by name and so cause
  // the loaders further down to run.
  auto* sections = new QHBoxLayout;
  for (auto [title, action] : {std::pair{"Articulation", "showArticulation:"},
                               {"Arpeggio", "showArpeggio:"},
                               {"Ornaments", "showOrnaments:"},
                               {"Tuning", "showTuning:"},
                               {"Other", "showOthers:"}})
    sections->addWidget(actionButton(title, &driver, action));
  form.addRow("Settings:", sections);

  auto text = ns::make<ns::TextView>();
  text->widget()->setMinimumHeight(120);
  prefs.setPrefText(text.get());
  // Unlike the buttons above, this one targets the preferences directly, which were given the text
  // view just before.
  form.addRow("Preferences:", actionButton("Show Table", &prefs, "showPrefs:"));
  form.addRow(text->widget());
}

// Builds the main layout in a fixed order: calculator and preferences first, then the windows and
// panels that are wired to them, then the wake-up call. It answers false, before any window is
// made, if the owner is not this driver or either object can't be had.
bool loadAspexaOmbrette(ns::NibLoading& nib) {
  auto* driver = ns::as<Driver>(nib.owner());
  ns::Class* calculator = ns::Class::named("Aspexa");
  ns::Class* preferences = ns::Class::named("AspexaPreferences");
  if (!driver || !calculator || !preferences) return false;
  auto ax = ns::as<Aspexa>(calculator->instantiate());
  auto prefs = ns::as<AspexaPreferences>(preferences->instantiate());
  if (!ax || !prefs) return false;
  // The links are made before any control exists. The driver's references keep both objects after
  // this function returns, and the Articulation section later fetches them from the driver.
  prefs->setOwner(driver);
  ax->setPrefs(prefs.get());
  driver->setAXObject(ax.get());
  driver->setPreferences(prefs.get());

  QFormLayout& form = addPlugInWindows(*driver, nib);
  addControls(*driver, form, *prefs);
  addGroup(*addPanel(*driver, nib, Driver::AbsDynamicPrefs, "Absolute Dynamic Preferences"), nib,
           *prefs,
           {AspexaPreferences::AbsDyn, "Value",
            "takeAbsDynValueFrom:", "resetAbsDynPrefValues:", "resetAbsDynPrefNames:"});
  addGroup(*addPanel(*driver, nib, Driver::RelDynamicPrefs, "Relative Dynamic Preferences"), nib,
           *prefs,
           {AspexaPreferences::RelDyn, "Percent",
            "takeRelDynValueFrom:", "resetRelDynPrefValues:", "resetRelDynPrefNames:"});
  addGroup(*addPanel(*driver, nib, Driver::RelTempoPrefs, "Tempo Preferences"), nib, *prefs,
           {AspexaPreferences::RelTpo, "Percent",
            "takeRelTpoValueFrom:", "resetRelTpoPrefValues:", "resetRelTpoPrefNames:"});
  // Comes last, when the text view, the three groups' matrices, the sliders and the tolerance
  // field have all been handed over. The articulation matrices are not among them, as that section
  // loads later.
  prefs->awakeFromNib();
  return true;
}

// Depends on the main layout having run: without the driver's preferences and calculator there is
// nothing to wire to, and the load fails before a panel is made.
bool loadArticulation(ns::NibLoading& nib) {
  auto* driver = ns::as<Driver>(nib.owner());
  if (!driver || !driver->preferences() || !driver->axObject()) return false;
  AspexaPreferences& prefs = *driver->preferences();
  Aspexa& ax = *driver->axObject();
  ns::Window& panel =
      *addPanel(*driver, nib, Driver::ArticulationPrefs, "Articulation Preferences");
  auto* switches = new QVBoxLayout;
  for (auto [title, action, on] :
       {std::tuple{"Spikes of 1 around every note", "takeMakeArtiSpikesFrom:", ax.makeArtiSpikes()},
        {"A point at every note's end", "takeMakeArtiDurationFrom:", ax.makeArtiDuration()}}) {
    auto cell = ns::make<ns::Cell>(new QCheckBox(title));
    // The box starts from the calculator's present setting. The state is set before the click is
    // connected, so it sends no action.
    cell->setState(on ? 1 : 0);
    ns::Weak<Aspexa> to(&ax);
    // The switch keeps its cell, the sender of its action.
    QObject::connect(static_cast<QCheckBox*>(cell->control()), &QCheckBox::clicked, cell->control(),
                     [to, cell, selector = ns::checkedAction(&ax, action)] {
                       if (Aspexa* a = to.get()) ns::sendAction(a, selector, cell.get());
                     });
    switches->addWidget(cell->control());
  }
  // Added before the group, so the switches stand above the matrices.
  contentOf(panel).addLayout(switches);
  addGroup(panel, nib, prefs,
           {AspexaPreferences::Arti, "Percent",
            "takeArtiValueFrom:", "resetArtiPrefValues:", "resetArtiPrefNames:"});
  // Loaded after the start: it shows what the table holds.
  prefs.displayGroup(AspexaPreferences::Arti);
  return true;
}

// A section whose panels have no settings of their own yet.
bool loadPlainSection(ns::NibLoading& nib,
                      std::initializer_list<std::pair<Driver::Panel, const char*>> panels) {
  // Makes one panel for each pair, so a single section can bring several.
  auto* driver = ns::as<Driver>(nib.owner());
  if (!driver) return false;
  for (auto [which, title] : panels) {
    ns::Window& panel = *addPanel(*driver, nib, which, title);
    auto* note = new QLabel("These settings do not shape the weights.");
    note->setMinimumWidth(320);
    contentOf(panel).addWidget(note);
  }
  return true;
}

}  // namespace

// The section names below must match the strings the driver's show methods pass, and "Apexa" style
// bundle names must equal the driver's classOmbretteName, or the layout is not found.
NS_REGISTER_NIB("Aspexa", ns::NibRegistry::BundleKind::PlugIn, "AspexaOmbrette", loadAspexaOmbrette)
NS_REGISTER_NIB("Aspexa", ns::NibRegistry::BundleKind::PlugIn, "Articulation", loadArticulation)
NS_REGISTER_NIB("Aspexa", ns::NibRegistry::BundleKind::PlugIn, "Arpeggio", [](ns::NibLoading& nib) {
  return loadPlainSection(nib, {{Driver::ArpeggioPrefs, "Arpeggio Preferences"}});
})
NS_REGISTER_NIB("Aspexa", ns::NibRegistry::BundleKind::PlugIn, "Ornaments",
                [](ns::NibLoading& nib) {
                  // Both panels come from one load: the driver has no separate show method for the
                  // ornament types.
                  return loadPlainSection(nib, {{Driver::OrnamentPrefs, "Ornament Preferences"},
                                                {Driver::OrnamentTypes, "Ornament Types"}});
                })
NS_REGISTER_NIB("Aspexa", ns::NibRegistry::BundleKind::PlugIn, "Tuning", [](ns::NibLoading& nib) {
  return loadPlainSection(nib, {{Driver::TuningPrefs, "Tuning Preferences"}});
})
NS_REGISTER_NIB("Aspexa", ns::NibRegistry::BundleKind::PlugIn, "Other", [](ns::NibLoading& nib) {
  return loadPlainSection(nib, {{Driver::OtherPrefs, "Other Preferences"}});
})
