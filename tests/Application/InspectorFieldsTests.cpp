// Every inspector page, field by field: each field the page shows reads the
// key of the inspected object it stands for, and an editable one writes
// what is typed back into it. The page shows no field the table does not
// name, so a field that stands for nothing is found.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrette/WeightViews/WeightViewControls.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/Foundation/CLocale.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

using ns::Ref;

// The fields of a page by their labels (a check box by its title), outside
// the plot's own settings.
std::map<std::string, QWidget*> fieldsOf(QWidget& page) {
  std::map<std::string, QWidget*> fields;
  for (auto* form : page.findChildren<QFormLayout*>()) {
    if (dynamic_cast<WeightViewControls*>(form->parentWidget())) continue;
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
      // A widget added across the whole row has no item in the field role, so the spanning role is
      // tried next.
      if (!item) item = form->itemAt(row, QFormLayout::SpanningRole);
      QWidget* field = item ? item->widget() : nullptr;
      // isVisible() is true only when every ancestor is shown too, so fields on hidden pages drop
      // out and the panel has to be on screen before this is called.
      if (!field || !field->isVisible()) continue;
      std::string label;
      // A check box goes by its own title unless the row has a label, which then replaces it.
      if (auto* box = qobject_cast<QCheckBox*>(field)) label = box->text().toStdString();
      if (auto* title = qobject_cast<QLabel*>(form->labelForField(field)))
        label = title->text().toStdString();
      // A text label counts only when the row names it, so plain captions are left out. Other
      // widgets, pop-ups among them, are not collected.
      if (qobject_cast<QLineEdit*>(field) || qobject_cast<QCheckBox*>(field) ||
          (qobject_cast<QLabel*>(field) && !label.empty()))
        fields[label] = field;
    }
  }
  return fields;
}

// Check boxes read as 1 or 0, the same text flag() gives, so the two can be compared. The last
// line may assume a label because fieldsOf() collects only these three kinds.
std::string shown(QWidget* field) {
  if (auto* box = qobject_cast<QCheckBox*>(field)) return box->isChecked() ? "1" : "0";
  if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit->text().toStdString();
  return qobject_cast<QLabel*>(field)->text().toStdString();
}

bool editable(QWidget* field) {
  if (auto* edit = qobject_cast<QLineEdit*>(field)) return !edit->isReadOnly();
  // A check box that only shows a state may stay enabled and let the mouse pass through, so both
  // are asked.
  if (auto* box = qobject_cast<QCheckBox*>(field))
    return box->isEnabled() && !box->testAttribute(Qt::WA_TransparentForMouseEvents);
  return false;
}

void type(QWidget* field, const std::string& text) {
  if (auto* box = qobject_cast<QCheckBox*>(field)) {
    // Clicked only when the state differs, since a click toggles. The click sends the signals a
    // user's would.
    if ((text == "1") != box->isChecked()) box->click();
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(field);
  edit->setText(QString::fromStdString(text));
  // setText() does not send editingFinished, so it is sent by hand; a page waiting for that signal
  // would otherwise miss the entry.
  emit edit->editingFinished();
}

std::string flag(bool on) { return on ? "1" : "0"; }
// %g keeps six significant digits and drops trailing zeros: 2.50 becomes 2.5, and 1/3 becomes
// 0.333333.
std::string number(double v) { return ns::format("%g", v); }

// One row of the table. typed does two jobs: its text is entered, and its presence says that the
// field must be editable.
struct Field {
  const char* label;
  // What the inspected object holds under the field's key, as the field
  // shows it; empty for a setting of the page itself.
  std::function<std::string()> key;
  // Typed into an editable field; none for one that only shows.
  const char* typed = nullptr;
};

// patient is a function so that the chord, which needs a whole calculation, is made only when its
// page comes up.
struct Page {
  const char* name;
  std::function<ns::Object*()> patient;
  std::vector<Field> fields;
};

class InspectorFields : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
    ns::Application::shared().setDelegate(global);
    // Nothing here loads a nib, so this is called by hand, after the coordinator has become the
    // application's delegate.
    global->awakeFromNib();
  }
  void TearDown() override {
    if (document) document->close();
    ns::Application::shared().setDelegate(nullptr);
    ns::Bundle::setMainBundle(nullptr);
  }
  // A chord of the example score, from the harmonic plug-in's calculation.
  Chord* chord() {
    // Kept in the fixture, not in a local, so the score stays open while the page shows the chord;
    // TearDown closes it.
    document = ns::make<VudeDocument>();
    EXPECT_TRUE(document->initWithContentsOfFileOfType(
        std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid", "Midi"));
    auto* coordinator = ns::as<Distributor>(document->distributor());
    coordinator->setPrediBase(document.get());
    coordinator->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
    auto* driver = ns::as<OmbretteDriver>(coordinator->toolForKey("Tonvel_1"));
    bool ended = false;
    driver->performStepsUntil(2);
    driver->afterSteps([&](const StepsReport&) { ended = true; });
    while (!ended) QApplication::processEvents();
    Ref<ns::Object> sequence = driver->perform("chordSequence");
    return ns::as<ChordSequence>(sequence.get())->chordAt(0);
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  ns::Ref<Distributor> global = ns::make<Distributor>();
  ns::Ref<VudeDocument> document;
};

TEST_F(InspectorFields, EveryFieldReadsItsKeyAndAnEditableOneWritesItBack) {
  auto value = valuePredicate("Onset", 2.5);
  auto list = listPredicate("Part", {value.get()});
  auto simpleForm = ns::make<SimpleForm>();
  simpleForm->setNameString("Loudness");
  auto compoundForm = ns::make<CompoundForm>();
  compoundForm->setNameString("Chords");
  auto weight = ns::make<Weight>();
  weight->setSpaceTo(1);
  for (double at : {0.0, 1.0, 2.0}) {
    auto e = MatrixEvent::newFromPointerWithSpace(&at, 1);
    // The events at 0, 1 and 2 get the values 1, 2 and 3, so the lowest and highest differ.
    e->setDoubleValue(1 + at);
    weight->addEvent(e.get());
  }
  weight->sort();
  weight->setNameString("Harmony");
  // Null until the Chord page's patient function runs. The keys of that page capture it by
  // reference and must be read only after that.
  Chord* harmony = nullptr;

  auto text = [](GenericPredicate& p) { return p.stringValue() ? p.stringValue()->str() : ""; };
  // These rows go after the name and value rows, as they switch off the right to change those, and
  // Locked comes last because nothing undoes it.
  auto formChecks = [](GenericForm& f) {
    return std::vector<Field>{
        {"Name Changeable", [&f] { return flag(f.allowsToChangeName()); }, "0"},
        {"Type Changeable", [&f] { return flag(f.allowsToChangeType()); }, "0"},
        {"Value Changeable", [&f] { return flag(f.allowsToChangeValue()); }, "0"},
        {"Unique Name", [&f] { return flag(f.needsUniqueName()); }, "1"},
        // Locking asks first (the answer is OK) and cannot be undone.
        {"Locked", [&f] { return flag(f.isLocked()); }, "1"},
    };
  };
  // The rows with a typed text all write to the one value of p, so each entry replaces the one
  // before: after 7.25 is typed, Integer is compared with what p holds now, not with its first
  // value.
  auto valueFields = [&](GenericPredicate& p) {
    return std::vector<Field>{
        {"String", [&] { return text(p); }, "7.25"},
        {"Integer", [&p] { return std::to_string(p.intValue()); }, "7"},
        {"Float", [&p] { return number(p.floatValue()); }, "3.5"},
        {"Double", [&p] { return ns::format("%.15g", p.doubleValue()); }, "0.125"},
        {"Boolean", [&p] { return flag(p.boolValue()); }, "1"},
        {"Fraction", [&p] { return ns::format("%.15g", p.fractValue().numerator); }},
    };
  };
  auto predicate = [](GenericPredicate& p) {
    return std::vector<Field>{
        {"Name", [&p] { return std::string(p.nameString()); }, "Renamed"},
        {"Form", [&p] { return p.form() ? std::string(p.form()->nameString()) : ""; }},
    };
  };
  auto join = [](std::vector<Field> a, const std::vector<Field>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  // Rows are worked through in order and see the changes made by earlier ones. An empty key
  // function means that a row is typed into but its value not compared.
  const std::vector<Page> pages = {
      {"List", [&] { return list.get(); }, predicate(*list)},
      {"Value", [&] { return value.get(); },
       join(join(predicate(*value), valueFields(*value)),
            {{"Child Name", {}, "E"}})},  // which child the value fields show
      {"Simple Form", [&] { return simpleForm.get(); },
       join(join(predicate(*simpleForm), valueFields(*simpleForm)), formChecks(*simpleForm))},
      {"Compound Form", [&] { return compoundForm.get(); },
       join(predicate(*compoundForm), formChecks(*compoundForm))},
      {"Weight",
       [&] { return weight.get(); },
       {{"Name", [&] { return std::string(weight->nameString()); }, "Melody"},
        {"Tolerance", [&] { return number(weight->tolerance()); }, "0.25"},
        {"Low Norm", [&] { return number(weight->lowNorm()); }, "0.5"},
        {"High Norm", [&] { return number(weight->highNorm()); }, "1.5"},
        {"Invert", [&] { return flag(weight->isInverted()); }, "1"},
        {"Min", [&] { return number(weight->minWeight()); }},
        {"Max", [&] { return number(weight->maxWeight()); }},
        {"Mean", [&] { return number(weight->meanWeight()); }},
        {"Norm Mean", [&] { return number(weight->meanNormalizedWeight()); }},
        {"Deformation", {}, "0.5"}}},  // the plot's, not the weight's
      {"Chord",
       [&] { return harmony = chord(); },
       {{"Onset:", [&] { return number(harmony->onset()); }},
        {"Pitches:", [&] { return std::to_string(harmony->pitchCount()) + ":"; }},
        {"Best locus:", [&] { return harmony->locusOfPath(0) < 0 ? "" : "T"; }}}},
  };

  auto* inspector = ns::as<ObjectInspectorDriver>(global->globalInspector());
  ASSERT_TRUE(inspector);
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    ns::Object* patient = page.patient();
    ASSERT_TRUE(patient);
    inspector->perform("setSelectedObject:", {Ref<ns::Object>(patient)});
    inspector->showInspectorPanel(nullptr);
    // Pending events run first, so that the page is up and visible before its fields are gathered.
    QApplication::processEvents();
    std::map<std::string, QWidget*> fields = fieldsOf(*inspector->inspectorPanel()->widget());
    std::set<std::string> named;
    for (const Field& f : page.fields) {
      SCOPED_TRACE(f.label);
      named.insert(f.label);
      // The index operator adds a null for a label the page lacks. The ASSERT then ends the test,
      // so the loop over all fields below never meets that entry.
      QWidget* field = fields[f.label];
      ASSERT_TRUE(field) << "the page shows no field " << f.label;
      if (f.key) {
        // A chord's texts begin with what the key holds.
        EXPECT_EQ(shown(field).rfind(f.key(), 0), 0u) << shown(field) << " for " << f.key();
      }
      // Checked both ways: a field meant only to show must also refuse entry.
      EXPECT_EQ(editable(field), f.typed != nullptr);
      if (!f.typed || !editable(field)) continue;
      type(field, f.typed);
      QApplication::processEvents();
      if (f.key) {
        // Compared as text, so the typed values are ones that print back unchanged, such as 0.125
        // with %.15g.
        EXPECT_EQ(f.key(), f.typed);
        // Fills the page from the object again, so the next line compares what was stored rather
        // than the text just typed.
        inspector->displayPatient(nullptr);
        EXPECT_EQ(shown(field), f.typed);
      }
    }
    for (const auto& [label, field] : fields)
      EXPECT_TRUE(named.count(label)) << "the page shows a field " << label << " the table lacks";
  }
}

}  // namespace
