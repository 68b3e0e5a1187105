// The weight inspector from its layout: clamped norms shown back, inversion
// of the weight and its plot, the frame matrix, the plot's controls. The
// weight-watcher inspector: titles, take actions on the selected entry,
// adding and removing weights with the owner told, a watcher that went.
#include <gtest/gtest.h>

#include "Frameworks/Ombrette/WeightViews/WeightInspector.h"
#include "Frameworks/Ombrette/WeightViews/WeightWatcherInspector.h"
#include "Platform/AppKit/NibRegistry.h"
#include "tests/Frameworks/Ombrette/ScoreStandIns.h"
#include "tests/Frameworks/Ombrette/Weight/WeightFixtures.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"

namespace {

// Loads a layout with the given owner in the name table, then picks up the inspector that loading
// left in that owner. A failed load is reported but does not end the test, so callers can assert
// on the result.
template <class T>
ns::Ref<T> loaded(const char* layout, StandInOwner& owner) {
  auto table = ns::Dictionary::mutableDictionary();
  table->setObjectForKey(&owner, "NSOwner");
  EXPECT_TRUE(ns::NibRegistry::loadNibFromBundle("Ombrette", layout, *table));
  // The layout name is made a std::string because == on two char pointers would compare addresses.
  ns::Object* made = std::string(layout) == "WeightInspector" ? owner.inspector.get()
                                                              : owner.watcherInspector.get();
  return ns::Ref<T>(ns::as<T>(made));
}

std::string text(const QLineEdit* f) { return f->text().toStdString(); }

}  // namespace

// A value typed into a control reaches the weight through setValueFromControl, and displayPatient
// writes back what the weight kept. The second step is what makes a clamped norm visible in its
// field.
TEST(WeightInspector, ShowsTheNormsTheWeightKept) {
  auto owner = ns::make<StandInOwner>();
  auto inspector = loaded<WeightInspector>("WeightInspector", *owner);
  ASSERT_TRUE(inspector);
  auto w = weightOf(3, {{0, 0, 1}, {2, 5, 3}});
  inspector->setPatient(w.get());
  inspector->displayPatient(nullptr);
  const WeightInspector::Controls& c = inspector->controls();
  EXPECT_EQ(text(c.highNorm), "1.2");
  c.lowNorm->setText("1.5");
  // setText does not emit editingFinished, so the action is called directly.
  inspector->setValueFromControl(c.lowNorm);
  inspector->displayPatient(nullptr);
  // 1.5 is above the high norm, so the weight keeps 1.2 - 1e-5 = 1.19999.
  EXPECT_EQ(text(c.lowNorm), "1.19999");
  EXPECT_EQ(text(c.highNorm), "1.2");

  c.invert->setChecked(true);
  inspector->setValueFromControl(c.invert);
  inspector->displayPatient(nullptr);
  EXPECT_TRUE(w->isInverted());
  EXPECT_TRUE(c.view->invertWeight);
  EXPECT_EQ(c.view->displayedWeight(), w.get());
  EXPECT_EQ(text(c.lowNorm), "1.19999");  // the norms keep their values
  EXPECT_EQ(text(c.highNorm), "1.2");

  // Row 1 is the second dimension, with its lowest and highest coordinate in columns 0 and 1: the
  // events hold 0 and 5 there. Row 5 lies outside the weight's space and shows 0.
  EXPECT_EQ(c.frame->cellAtRowColumn(1, 0)->stringValue(), "0");
  EXPECT_EQ(c.frame->cellAtRowColumn(1, 1)->stringValue(), "5");
  EXPECT_EQ(c.frame->cellAtRowColumn(5, 1)->stringValue(), "0");
}

TEST(WeightInspector, ThePlotHasItsGraphicControlsOnThePage) {
  auto owner = ns::make<StandInOwner>();
  auto inspector = loaded<WeightInspector>("WeightInspector", *owner);
  ASSERT_TRUE(inspector);
  WeightView* view = inspector->controls().view;
  QWidget* page = view->widget()->parentWidget();
  // The list type is spelled out because the controls have different pointer types, from which no
  // common type could be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{
           view->lineWidthField(), view->radiusField(), view->gridMeshField(),
           view->gridOriginField(), view->gridSwitch(), view->meanLevelSwitch(),
           view->linesSwitch(), view->splinesSwitch(), view->boildDownPopUp()->widget()}) {
    // A null control must end the test here, before it is passed on to isAncestorOf.
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(page->isAncestorOf(control));
  }
}

namespace {

// An inspector showing the watcher of an operator named Allegro, with weights a (row 0) and b (row
// 1). The operator is also the watcher's owner, and just a is given a creator and a name.
struct Watched {
  Watched() {
    inspector = loaded<WeightWatcherInspector>("WeightWatcherInspector", *owner);
    op->name = "Allegro";
    op->watcher->setOwnerLG(op.get());
    op->watcher->addWeightObject(a.get());
    op->watcher->addWeightObject(b.get());
    a->setNameString("a");
    a->setOmbretteName("M");
    inspector->setWeightListManager(manager.get());
    inspector->takeWeightWatcherFrom(op.get());
  }
  // Takes the two steps of a selection: the row is set in the browser, then the browser is passed
  // to the inspector as the sender.
  void select(int row) {
    inspector->browser()->selectRowInColumn(row, 0);
    inspector->setSelectedCell(inspector->browser());
  }
  // Declared first, so it is built before the objects below and destroyed after them.
  PrivateDefaults defaults;
  ns::Ref<StandInOwner> owner = ns::make<StandInOwner>();
  // Left empty here and filled in the constructor body, since loading needs the owner to exist
  // already.
  ns::Ref<WeightWatcherInspector> inspector;
  ns::Ref<PerformanceOperator> op = ns::make<PerformanceOperator>();
  ns::Ref<Weight> a = weightOf(1, {{0, 1}, {2, 3}}), b = weightOf(1, {{1, 2}, {3, 1}});
  ns::Ref<WeightListManager> manager = ns::make<WeightListManager>();
};

}  // namespace

TEST(WeightWatcherInspector, TitlesAndTheSelectedEntry) {
  Watched t;
  ASSERT_TRUE(t.inspector);
  EXPECT_EQ(t.inspector->inspectorPanel()->title(), "Weight Watcher \u2014 Allegro");
  EXPECT_EQ(t.inspector->weightSumViewPanel()->title(), "Allegro");
  EXPECT_EQ(t.inspector->browser()->numberOfRowsInColumn(0), 2);
  // Rows are listed but none is selected yet, so the entry's controls stay blank.
  EXPECT_EQ(t.inspector->controls().name->stringValue(), "");
  t.select(0);
  EXPECT_EQ(t.inspector->controls().name->stringValue(), "a");
  // The weight's panel is titled creator, colon, name.
  EXPECT_EQ(t.inspector->weightViewPanel()->title(), "M: a");
  EXPECT_EQ(t.inspector->weightView()->displayedWeight(), t.a.get());

  // A plain LocalGestura brings no watcher to show, so the titles fall back to the default and the
  // controls are cleared.
  t.inspector->takeWeightWatcherFrom(ns::make<LocalGestura>().get());
  EXPECT_EQ(t.inspector->inspectorPanel()->title(), "Weight Watcher");
  EXPECT_EQ(t.inspector->controls().name->stringValue(), "");
  EXPECT_EQ(t.inspector->controls().tolerance->stringValue(), "");
}

// The take actions read their value from whatever sender they get, here a control, a number object
// or a string. They act on the selected row 1 and leave entry 0 alone.
TEST(WeightWatcherInspector, TakeActionsChangeTheSelectedEntryAndTellTheOwner) {
  Watched t;
  t.select(1);
  const WeightWatcherInspector::Controls& c = t.inspector->controls();
  c.baryWeight->setStringValue("2.5");
  t.inspector->takeBaryWeightFrom(c.baryWeight.get());
  c.invert->setState(1);
  t.inspector->takeInversionFrom(c.invert.get());
  t.inspector->takeDeformationFrom(ns::Number::withDouble(0.25).get());
  t.inspector->takeToleranceFrom(ns::String::with("not a number").get());  // changes nothing
  EXPECT_DOUBLE_EQ(t.op->watcher->baryWeightAt(1), 2.5);
  EXPECT_DOUBLE_EQ(t.op->watcher->deformationAt(1), 0.25);
  EXPECT_TRUE(t.op->watcher->isInvertedAt(1));
  EXPECT_FALSE(t.op->watcher->isInvertedAt(0));
  // Three edits: bary weight, inversion and deformation. The text that is no number changes
  // nothing and is not reported.
  EXPECT_EQ(t.owner->edits, 3);
  EXPECT_EQ(c.baryWeight->stringValue(), "2.5");
  EXPECT_TRUE(t.inspector->weightView()->invertWeight);
}

TEST(WeightWatcherInspector, AddsTheManagersWeightAndRemovesOnlyWhenConfirmed) {
  Watched t;
  auto c = weightOf(1, {{0, 1}});
  t.inspector->setWeight(nullptr);  // nothing selected in the manager
  EXPECT_EQ(t.op->watcher->count(), 2u);
  // The owner is told of an edit here even though the count of weights stays at 2.
  EXPECT_EQ(t.owner->edits, 1);
  t.manager->setWeightList(ns::Array::with({c}).get());
  // The manager reads its selection from a browser, so one is set up with the manager as its
  // delegate and loaded before a row is chosen.
  auto list = ns::make<ns::Browser>();
  list->setDelegate(t.manager.get());
  list->loadColumnZero();
  list->selectRowInColumn(0, 0);
  t.manager->setSelectedCell(list.get());
  t.inspector->setWeight(nullptr);
  EXPECT_EQ(t.op->watcher->count(), 3u);

  ScriptedPanels panels;
  // Declared after the panels, so it is destroyed before the object it refers to.
  ns::ScopedPanelService scoped(panels);
  // The answers are indexes into the alert's buttons, where 0 is Remove and 1 is Cancel, and are
  // used up in order.
  panels.alertAnswers = {1, 0};  // Cancel, then Remove
  t.select(0);
  t.inspector->removeWeight(nullptr);
  EXPECT_EQ(t.op->watcher->count(), 3u);
  t.inspector->removeWeight(nullptr);
  EXPECT_EQ(t.op->watcher->count(), 2u);
  // Entry 0 was a; once it is removed, b moves down to index 0.
  EXPECT_EQ(t.op->watcher->weightObjectAt(0), t.b.get());
  ASSERT_EQ(panels.alerts.size(), 2u);
  EXPECT_EQ(panels.alerts[0].title, "Remove Weight");
  EXPECT_EQ(panels.alerts[0].message,
            "Do you really want to remove this weight from the Weight Watcher of the selected LG?");
  EXPECT_EQ(panels.alerts[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
  // One edit from setWeight without a selection, one from adding c and one from the confirmed
  // removal. The cancelled removal adds none.
  EXPECT_EQ(t.owner->edits, 3);
}

TEST(WeightWatcherInspector, EmptiesItselfWhenItsWatcherWent) {
  Watched t;
  t.select(0);
  // The owner is taken off the watcher before the operator is released.
  t.op->watcher->setOwnerLG(nullptr);
  t.op = nullptr;  // the operator and its watcher go
  // Showing again after the watcher went must clear the titles, the controls and the sum view,
  // with no pointer left to the old watcher.
  t.inspector->displayWeightWatcher(t.inspector.get());
  EXPECT_EQ(t.inspector->inspectorPanel()->title(), "Weight Watcher");
  EXPECT_EQ(t.inspector->controls().name->stringValue(), "");
  EXPECT_EQ(t.inspector->weightSumView()->weightWatcher(), nullptr);
}
