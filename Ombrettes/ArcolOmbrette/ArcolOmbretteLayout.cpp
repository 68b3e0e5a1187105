// The layout "ArcolOmbrette": the plug-in window, whose evaluation view
// holds the neighbourhood, span and cardinality fields, the group and
// paradigm pop-ups, the three steps' buttons and the browser, and the
// plug-in's panels: weight function (the weight list as text), weight view,
// melodic motifs (the selected motif, its values and its pitch range) and
// the graphic settings of both views. Initial values: docs/melodic.md.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Frameworks/Ombrette/OmbretteLayoutParts.h"
#include "Frameworks/Ombrette/WeightViews/WeightViewControls.h"
#include "Ombrettes/ArcolOmbrette/ArcolOmbretteDriver.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/CLocale.h"

namespace {

using Driver = ArcolOmbretteDriver;
using ns::Ref;

// Registers the panel with the driver as well as making it, because the driver's menu, show, hide
// and close methods find panels only through setPanel.
ns::Window* addPanel(Driver& driver, ns::NibLoading& nib, Driver::Panel which, const char* title) {
  ns::Window* panel = addLayoutPanel(nib, title);
  driver.setPanel(which, panel);
  return panel;
}

// The action's selector is also the object name, so a button can be looked up by what it does even
// if its title changes.
QPushButton* button(Driver& driver, const char* title, const char* action) {
  auto* b = actionButton<QPushButton>(driver, title, action);
  b->setObjectName(action);
  return b;
}

// Named for scripts and tests.
QLineEdit* field(const char* name, const char* text, bool editable = true) {
  auto* f = new QLineEdit(text);
  f->setObjectName(name);
  f->setReadOnly(!editable);
  return f;
}

// Tags run from 1 in the order of the titles, and the driver stores these tags in the plug-in
// data. Reordering or inserting titles would therefore change what saved data selects; new ones
// belong at the end.
Ref<ns::PopUpButton> popUp(std::initializer_list<const char*> titles, std::int64_t selectedTag) {
  auto p = ns::make<ns::PopUpButton>();
  std::int64_t tag = 0;
  for (const char* title : titles) p->addItem(title, "", ++tag);
  // Turns the tag into an index: tag 4 selects index 3, the fourth title. The tag must be at least
  // 1, as 0 would wrap round to a huge unsigned index.
  p->selectItemAtIndex(std::uint64_t(selectedTag - 1));
  return p;
}

void addControls(Driver& driver, QFormLayout& form) {
  Driver::Controls c;
  c.neighbourhood = field("neighbourhood", "0.1");
  c.span = field("span", "2");
  c.card = field("cardinality", "3");
  // The two escapes are the UTF-8 bytes of the Greek epsilon. The colon after them is no hex
  // digit, so it ends the second escape cleanly.
  form.addRow("Neighbourhood \xCE\xB5:", c.neighbourhood);
  form.addRow("Motif span:", c.span);
  form.addRow("Motif cardinality K:", c.card);
  c.symmetry = popUp({"Identity", "Retrograde", "Inversion", "Retrograde and inversion"}, 4);
  c.paradigm = popUp({"Diastematic", "Elastic", "Rigid"}, 1);
  c.symmetry->widget()->setObjectName("symmetryGroup");
  c.paradigm->widget()->setObjectName("gestaltParadigm");
  form.addRow("Symmetry group:", c.symmetry->widget());
  form.addRow("Gestalt paradigm:", c.paradigm->widget());
  auto* steps = new QHBoxLayout;
  // The buttons stand in working order: motifs must be made before there is anything to weigh, and
  // the weight is drawn from the motif list.
  steps->addWidget(button(driver, "Make Motifs", "doMakeAllMotifs:"));
  steps->addWidget(button(driver, "Weigh Motifs", "doCalculateMotifWeights:"));
  steps->addWidget(button(driver, "Weight", "doCalculateWeight:"));
  form.addRow("Steps:", steps);
  c.browser = ns::make<ns::Browser>();
  c.browser->setDelegate(&driver);
  ns::bindAction(*c.browser, &driver, "setSelectedCell:");
  // Matches the three columns the driver can fill; it logs any other column as unexpected.
  c.browser->setMaxVisibleColumns(3);
  c.browser->widget()->setMinimumSize(480, 180);
  form.addRow(c.browser->widget());
  // Comes last because the move empties c, whose widgets are still needed for the rows above.
  driver.setControls(std::move(c));
}

// A field whose edits send the view the number it holds.
void sendsNumber(QLineEdit* f, ArcolMotifView& view, const char* action) {
  // The connection lives as long as the field, which may outlast the view, so the view is held
  // weakly and checked at each edit.
  ns::Weak<ArcolMotifView> target(&view);
  QObject::connect(f, &QLineEdit::editingFinished, f, [f, target, action] {
    if (ArcolMotifView* v = target.get())
      ns::runAction([&] {
        // Parsed by the C locale's rules, so the decimal sign is a point whatever the user's
        // locale; text without a number gives 0.
        const double value = ns::strtodC(f->text().toUtf8().constData(), nullptr);
        v->perform(action, {Ref<ns::Object>(ns::Number::withDouble(value))});
      });
  });
}

void addMotifPanel(Driver& driver, ns::NibLoading& nib, ArcolMotifView& view) {
  ns::Window* panel = addPanel(driver, nib, Driver::MotifViewPanel, "Melodic Motifs");
  // Only the drawn span can be edited. The other four are read-only places for values of the
  // selected motif.
  ArcolMotifView::Fields f{field("drawnSpan", "4"), field("presence", "", false),
                           field("content", "", false), field("weight", "", false),
                           field("onset", "", false)};
  view.setFields(f);
  auto* values = new QWidget;
  auto* form = new QFormLayout(values);
  form->addRow("Drawn span:", f.span);
  form->addRow("Presence:", f.presence);
  form->addRow("Content:", f.content);
  form->addRow("Weight:", f.weight);
  form->addRow("First onset:", f.onset);
  // The starting text comes from the view's own constants, so field and view cannot start out with
  // different pitch ranges.
  QLineEdit* pitchSpan = field("pitchSpan", ns::format("%g", ArcolMotifView::kPitchSpan).c_str());
  QLineEdit* pitchLow = field("pitchLow", ns::format("%g", ArcolMotifView::kPitchLow).c_str());
  form->addRow("Pitch span:", pitchSpan);
  form->addRow("Pitch low:", pitchLow);
  sendsNumber(pitchSpan, view, "takePitchSpanFrom:");
  sendsNumber(pitchLow, view, "takePitchLowFrom:");
  ns::Weak<ArcolMotifView> target(&view);
  // Sends no number, unlike the pitch fields: the view was given this field through setFields, so
  // an edit only has to ask for a redraw.
  QObject::connect(f.span.data(), &QLineEdit::editingFinished, f.span.data(), [target] {
    if (ArcolMotifView* v = target.get()) ns::runAction([&] { v->doMotifRedraw(nullptr); });
  });
  view.widget()->setMinimumSize(320, 200);
  panel->contentView()->layout()->addWidget(values);
  panel->addSubview(view);
}

// Returns false before building anything if the owner is not this plug-in's driver, since every
// control and panel below is tied to it.
bool loadArcolOmbrette(ns::NibLoading& nib) {
  auto* driver = ns::as<Driver>(nib.owner());
  if (!driver) return false;
  QFormLayout& form = addPlugInWindows(*driver, nib);
  addControls(*driver, form);

  auto text = ns::make<ns::TextView>();
  text->widget()->setMinimumSize(420, 300);  // three columns of "%.5f" on a line
  addPanel(*driver, nib, Driver::WeightFunction, "Weight Function")->addSubview(*text);
  auto weightView = ns::make<ArcolWeightView>();
  weightView->widget()->setMinimumSize(480, 200);
  addPanel(*driver, nib, Driver::WeightViewPanel, "Weight View")->addSubview(*weightView);
  auto motifView = ns::make<ArcolMotifView>();
  addMotifPanel(*driver, nib, *motifView);
  // Hands the views over while the local references still hold them; the driver keeps its own
  // references from here on.
  driver->setViews(weightView.get(), motifView.get(), text.get());

  auto* prefs = new QWidget;
  auto* column = new QVBoxLayout(prefs);
  // Both views are treated as WeightyView, so one kind of control box serves each. The first pair
  // spells out its type so that the braced list can be deduced.
  for (auto [title, view] : {std::pair<const char*, WeightyView*>{"Weight View", weightView.get()},
                             {"Melodic Motifs", motifView.get()}}) {
    auto* box = new QGroupBox(title);
    (new QVBoxLayout(box))->addWidget(new WeightViewControls(*view));
    column->addWidget(box);
  }
  addPanel(*driver, nib, Driver::GraphicPrefs, "Graphic Preferences")
      ->contentView()
      ->layout()
      ->addWidget(prefs);
  return true;
}

}  // namespace

// The layout's name is the driver's classNibFileName without ".nib", and "Arcol" is its
// classOmbretteName; change them together.
NS_REGISTER_NIB("Arcol", ns::NibRegistry::BundleKind::PlugIn, "ArcolOmbrette", loadArcolOmbrette)
