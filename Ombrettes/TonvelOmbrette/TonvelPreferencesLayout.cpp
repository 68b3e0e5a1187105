// The theory settings' part of the layout "TonvelOmbrette": the controls of
// the general, Riemann, tonality and Noll panels, each matrix inside a
// titled scroll view, every button and pop-up sending its action through
// the action funnel.
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"
#include "Ombrettes/TonvelOmbrette/TonvelPreferences.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/String.h"

namespace {

using ns::Ref;

QStringList numbered(int n) {
  QStringList titles;
  for (int i = 0; i < n; ++i) titles << QString::number(i);
  return titles;
}

const QStringList functionNames{"T", "D", "S", "t", "d", "s"};

// A matrix of rows x columns cells with its titles, in a titled scroll
// view laid out in the form under a label.
Ref<ns::Matrix> titledMatrix(ns::NibLoading& nib, QFormLayout& form, const char* label,
                             const QStringList& rowTitles, const QStringList& columnTitles,
                             ns::Matrix::CellKind kind) {
  auto* area = new QWidget;
  auto matrix = addTitledMatrix(*area, nib, rowTitles.size(), columnTitles.size(), kind);
  auto texts = [](const QStringList& list) {
    auto a = ns::Array::mutableArray();
    for (const QString& t : list) a->addObject(ns::String::with(t.toStdString()));
    return a;
  };
  tqTitledScrollView(*matrix)->setHorizontalTitlesVerticalTitles(texts(columnTitles).get(),
                                                                 texts(rowTitles).get());
  form.addRow(label, area);
  return matrix;
}

QFormLayout& formOf(ns::Window& panel) {
  auto* form = new QFormLayout;
  static_cast<QBoxLayout*>(panel.contentView()->layout())->addLayout(form);
  return *form;
}

// A button that sends the action to the target.
QPushButton* actionButton(const char* title, ns::Object* target, const char* action) {
  auto* b = new QPushButton(title);
  ns::Weak<ns::Object> to(target);
  QObject::connect(b, &QAbstractButton::clicked, b, [to, action] {
    if (ns::Object* t = to.get()) ns::sendAction(t, action, nullptr);
  });
  return b;
}

Ref<ns::Cell> field(QFormLayout& form, const char* label) {
  auto cell = ns::make<ns::Cell>(new QLineEdit);
  form.addRow(label, cell->control());
  return cell;
}

Ref<ns::Cell> checkBox(QFormLayout& form, const char* title) {
  auto cell = ns::make<ns::Cell>(new QCheckBox(title));
  form.addRow(cell->control());
  return cell;
}

Ref<ns::PopUpButton> popUp(QFormLayout& form, const char* label,
                           std::initializer_list<std::pair<const char*, int>> items,
                           ns::Object* target, const char* action) {
  auto button = ns::make<ns::PopUpButton>();
  for (auto [title, tag] : items) button->addItem(title, "", tag);
  button->selectItemAtIndex(0);
  button->setTarget(target);
  button->setAction(action);
  form.addRow(label, button->widget());
  return button;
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
  Controls& c = controls_;
  using Kind = ns::Matrix::CellKind;

  QFormLayout& g = formOf(general);
  c.myPitchReferenceField = field(g, "Pitch Reference:");
  c.mySemitoneUnitField = field(g, "Semitone Unit:");
  c.myLocalLevelField = field(g, "Local Level:");
  c.myGlobalLevelField = field(g, "Global Level:");
  c.myDurationSwitch = checkBox(g, "Use durations when making chords");
  c.mySaveChordSeqSwitch = checkBox(g, "Save the chord sequence with the weight");
  // A new chord sequence searches its best path by Viterbi.
  c.calcBestPathMethodPopUpButton = popUp(g, "Best Path:", {{"Viterbi", 2}, {"Local Search", 1}},
                                          this, "takeCalcBestPathMethodFrom:");
  c.myCausalCardField = field(g, "Causal Cardinality:");
  c.myFinalCardField = field(g, "Final Cardinality:");
  for (ns::Cell* f : {c.myCausalCardField.get(), c.myFinalCardField.get()})
    f->control()->setEnabled(false);
  c.myCausalSpanField = field(g, "Causal Span:");
  c.myFinalSpanField = field(g, "Final Span:");
  c.myWeightProfileField = field(g, "Interchord Weight Profile:");
  c.myGlobalSlopeField = field(g, "Global Weight Slope:");
  c.myIntraProfileField = field(g, "Intrachord Weight Profile:");
  c.myTransitionProfileField = field(g, "Path Transition Profile:");
  g.addRow(actionButton("Set Weight Profile", this, "setWeightPrefs:"));
  auto* space = new QHBoxLayout;
  c.tonvelFileNameTextField = ns::make<ns::Cell>(new QLineEdit);
  static_cast<QLineEdit*>(c.tonvelFileNameTextField->control())->setReadOnly(true);
  space->addWidget(c.tonvelFileNameTextField->control());
  space->addWidget(actionButton("Load Space...", this, "loadNewSpace:"));
  g.addRow("Harmonic Space:", space);
  setButtons(g, general, *this, *driver, nullptr, nullptr, nullptr);

  QFormLayout& r = formOf(riemann);
  QStringList pitchClasses = numbered(12);
  c.myFunctionScaleMatrix =
      titledMatrix(nib, r, "Function Scale:", functionNames, pitchClasses, Kind::TextField);
  const QStringList modeless = functionNames.mid(0, 3);
  c.myModelessFunctionDistanceMatrix =
      titledMatrix(nib, r, "Function Distances:", modeless, modeless, Kind::TextField);
  c.myFunctionSwitchMatrix =
      titledMatrix(nib, r, "Enabled Loci:", functionNames, numbered(12), Kind::CheckBox);
  c.myMethodPopUpBtn =
      popUp(r, "Method:",
            {{"Third Streams", 1}, {"Noll", 2}, {"Harmonic Profile", 3}, {"Profile Streams", 4}},
            this, "takeMethodFrom:");
  c.summationFormulaNumberPopUpButton =
      popUp(r, "Summation:", {{"exp(v), 0 at 0", 0}, {"v", 1}, {"exp(v)", 2}, {"Script Block", 3}},
            this, "resetRiemannLogic:");
  c.summationFormulaNumberTextField = field(r, "Block:");
  setButtons(r, riemann, *this, *driver,
             "loadRiemannSet:", "saveRiemannSet:", "resetRiemannDefaultValues:");

  QFormLayout& t = formOf(tonality);
  c.myModeDistanceMatrix =
      titledMatrix(nib, t, "Mode Distances:", numbered(2), numbered(2), Kind::TextField);
  c.myTonalityDistanceMatrix = titledMatrix(nib, t, "Tonality Distances:", {"Fourths", "Fifths"},
                                            numbered(7), Kind::TextField);
  setButtons(t, tonality, *this, *driver,
             "loadTonalitySet:", "saveTonalitySet:", "resetTonalityDefaultValues:");

  QFormLayout& n = formOf(noll);
  c.myNollProfileMatrix =
      titledMatrix(nib, n, "Noll Profile:", numbered(8), numbered(7), Kind::TextField);
  setButtons(n, noll, *this, *driver, "loadNollSet:", "saveNollSet:", "resetNollDefaultValues:");
}
