// The mark-shaping plug-in as the program's built-in: its descriptions, the
// objects its layout makes, its menu, sections loaded once, panels hidden
// and closed, and its event lists from the predicates a search found.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/OmbrinoAnalysis/Aspexa.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/PopUpButton.h"
#include "tests/Frameworks/Ombrette/PlugInFixture.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"

namespace {

using ns::Ref;

std::vector<std::string> titlesOf(const ns::Menu& menu) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
    titles.push_back(menu.itemAtIndex(i)->title());
  return titles;
}

class AspexaBundle : public PlugInFixture {
 protected:
  // Each test adds its predicates to the document before loading the plug-in and searching;
  // without them a search has nothing to walk.
  OmbretteDriver* load() { return loadPlugIn("Aspexa"); }
  // The predicates the document's searches walk.
  void add(std::initializer_list<Ref<CompoundPredicate>> predicates) {
    for (const auto& p : predicates) document->addPredicate(p.get());
  }
  // (E, D or -, value) of the driver's event list.
  static std::vector<std::vector<double>> events(OmbretteDriver& d) {
    std::vector<std::vector<double>> out;
    auto* list = ns::as<OrderedList>(d.perform("eventList").get());
    for (const auto& o : *list->myArray()) {
      auto* e = ns::as<MatrixEvent>(o.get());
      std::vector<double> row;
      // Coordinates missing from the event's space are skipped, so rows differ in length: an event
      // with just an onset gives {4, 9}, and one with onset and duration gives {1, 2, 6}. The last
      // number is the event's value in both.
      for (std::int32_t k = 0; k < 6; ++k)
        if (e->spaceAt(k)) row.push_back(e->doubleValueAtIndex(k));
      row.push_back(e->doubleValue());
      out.push_back(row);
    }
    return out;
  }
  // As a button sends it: what the action raises becomes an alert.
  static bool run(OmbretteDriver& d, const char* selector) {
    // Gives false when the action raised, so a test can check for a refusal without catching
    // anything itself.
    return ns::sendAction(&d, selector, nullptr);
  }
  // Builds the list from what the search before it found, so the matching search must run first.
  // The tests pair 0 with absolute dynamics, 1 with relative dynamics, 2 with absolute tempo, 3
  // with relative tempo and 4 with articulation.
  static void makeList(OmbretteDriver& d, std::int64_t type) {
    d.perform("makeEventListOfType:", {ns::Number::withLongLong(type)});
  }
};

TEST_F(AspexaBundle, LoadsWithItsLayoutsObjectsAndMenu) {
  OmbretteDriver* driver = load();
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(driver->className(), "AspexaOmbretteDriver");
  EXPECT_EQ(driver->nibFileName(), "AspexaOmbrette.nib");
  EXPECT_STREQ(driver->ombretteName(), "Aspexa");
  EXPECT_STREQ(driver->ombretteVersion(), "2.0");
  EXPECT_EQ(driver->ombretteSpace(), 1);
  const Ref<ns::Object> ax = driver->perform("axObject");
  const Ref<ns::Object> prefs = driver->perform("preferences");
  ASSERT_NE(ax, nullptr);
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(ax->className(), "Aspexa");
  EXPECT_EQ(prefs->className(), "AspexaPreferences");
  // The calculator must hold the very same preferences object that the driver gives out; with a
  // copy, changes made in the panels would not reach the calculation.
  EXPECT_EQ(ns::as<Aspexa>(ax.get())->prefs(), prefs.get());
  auto* valueName = driver->myWindow()->widget()->findChild<QLineEdit*>();
  ASSERT_NE(valueName, nullptr);
  bool hasAX = false;
  // Looks through the window's fields for the text "AX", since the layout gives the test no name
  // to find that field by.
  for (auto* f : driver->myWindow()->widget()->findChildren<QLineEdit*>())
    hasAX |= f->text() == "AX";
  EXPECT_TRUE(hasAX);

  ns::Menu* menu = driver->ombretteMenu();
  const auto titles = titlesOf(*menu);
  const std::vector<std::string> own = {
      "Articulation Prefs", "Absolute Dynamic Prefs", "Relative Dynamic Prefs", "Tempo Prefs",
      "Load Preferences",   "Save Preferences As",    "Save Weight As"};
  auto first = std::find(titles.begin(), titles.end(), own.front());
  ASSERT_NE(first, titles.end());
  // Compares seven neighbouring items, so another item placed between them fails the test as much
  // as a missing one.
  EXPECT_EQ(std::vector<std::string>(first, first + std::ptrdiff_t(own.size())), own);
  for (const std::string& title : own) {
    ns::MenuItem* item = menu->itemWithTitle(title);
    EXPECT_TRUE(item->keyEquivalent().empty()) << title;
    // The two items that load and save preferences go straight to the preferences object; the
    // other five go to the driver.
    const bool atPrefs = title == "Load Preferences" || title == "Save Preferences As";
    EXPECT_EQ(item->target(), atPrefs ? prefs.get() : static_cast<ns::Object*>(driver)) << title;
  }
}

TEST_F(AspexaBundle, SectionsLoadOnceAndEveryPanelHidesAndClosesOnce) {
  OmbretteDriver* driver = load();
  ASSERT_NE(driver, nullptr);
  // Other windows are already open, so the test counts how many are added and not the total.
  const auto before = QApplication::topLevelWidgets().size();
  for (const char* show : {"showArticulation:", "showArpeggio:", "showOrnaments:", "showTuning:",
                           "showOthers:", "showAbsDynamics:", "showRelDynamics:", "showRelTempo:"})
    run(*driver, show);
  const auto shown = QApplication::topLevelWidgets().size();
  EXPECT_EQ(shown - before, 6);  // six panels from five sections
  run(*driver, "showArticulation:");
  run(*driver, "showOrnaments:");
  EXPECT_EQ(QApplication::topLevelWidgets().size(), shown);  // loaded once
  int visible = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) visible += w->isVisible();
  // The six panels and at least two other windows are visible.
  EXPECT_GE(visible, 8);

  // The articulation section shows the table and its switches set the calculator.
  auto* ax = ns::as<Aspexa>(driver->perform("axObject").get());
  QWidget* articulation = nullptr;
  // The panel is found by its title, because the driver offers the test no pointer to it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "Articulation Preferences") articulation = w;
  ASSERT_NE(articulation, nullptr);
  bool shows20 = false;
  for (auto* f : articulation->findChildren<QLineEdit*>()) shows20 |= f->text() == "20";
  EXPECT_TRUE(shows20);
  // A real click goes through the switch's own action, so the check after it covers the connection
  // from the panel to the calculator and not just the setter.
  for (auto* box : articulation->findChildren<QAbstractButton*>())
    if (box->text().startsWith("Spikes")) box->click();
  EXPECT_TRUE(ax->makeArtiSpikes());

  run(*driver, "hideWindow:");
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Hidden panels still exist as top-level widgets, which is why they can be looked up here and
    // asked whether they are visible.
    if (w->windowTitle().endsWith("Preferences") || w->windowTitle() == "Ornament Types") {
      EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
    }
  }
  driver->closeOmbretteWindows();
  driver->closeOmbretteWindows();  // nothing left to close
  EXPECT_TRUE(panels.alerts.empty());
}

TEST_F(AspexaBundle, EventListsOfEveryType) {
  // One document serves all five searches, so each must pick out its own predicates and pass over
  // the rest. The last note has neither onset nor pitch and must give no event.
  add({listPredicate("mf", {valuePredicate("E", 4).get()}),
       listPredicate("pp", {valuePredicate("E", 1).get(), valuePredicate("D", 2).get()}),
       listPredicate("diminuendo", {valuePredicate("E", 2).get(), valuePredicate("D", 3).get()}),
       listPredicate("fermata", {valuePredicate("E", 6).get(), valuePredicate("D", 1).get()}),
       listPredicate("Score Info", {valuePredicate("BPM", 90).get()}),
       listPredicate("Tempo", {valuePredicate("E", 0).get(), valuePredicate("BPM", 100).get()}),
       listPredicate("Tempo", {valuePredicate("E", 3).get(), valuePredicate("BPM", 0).get()}),
       listPredicate("Note", {valuePredicate("E", 0).get(), valuePredicate("H", 60).get(),
                              valuePredicate("AX", 0.5).get()}),
       listPredicate("Note", {valuePredicate("E", 1).get(), valuePredicate("H", 62).get()}),
       listPredicate("Note", {valuePredicate("Velocity", 3).get()})});
  OmbretteDriver* d = load();
  ASSERT_NE(d, nullptr);
  run(*d, "findAbsDynEvents:");
  makeList(*d, 0);
  // The event at onset 4 comes before the one at onset 1, because its space has the onset alone
  // while the other also has a duration.
  EXPECT_EQ(events(*d), (std::vector<std::vector<double>>{{4, 9}, {1, 2, 6}}));  // by space
  run(*d, "findRelDynEvents:");
  makeList(*d, 1);
  EXPECT_EQ(events(*d), (std::vector<std::vector<double>>{{2, 3, 1}}));
  run(*d, "findRelTpoEvents:");
  makeList(*d, 3);
  EXPECT_EQ(events(*d), (std::vector<std::vector<double>>{{6, 1, 4}}));
  // The first "BPM" without an onset at -1; the other goes; a tempo of 0 none.
  run(*d, "findAbsTpoEvents:");
  makeList(*d, 2);
  EXPECT_EQ(events(*d), (std::vector<std::vector<double>>{{-1, 90}, {0, 100}}));
  run(*d, "findArtiEvents:");
  makeList(*d, 4);
  // Both notes are expected to have this value, the first one too although it carries an "AX" of
  // 0.5: the articulation list does not take that number over.
  const double none = double(Aspexa::notFound);
  EXPECT_EQ(events(*d), (std::vector<std::vector<double>>{{0, 60, none}, {1, 62, none}}));
  // The note without E and H left its result list.
  std::uint64_t found = 0;
  CompoundPredicate* last = d->lastFoundPredicates();
  // The result is a list of lists, so the notes are counted by adding up the sizes of the inner
  // ones.
  for (std::uint32_t i = 0; i < last->count(); ++i)
    found += ns::as<GenericPredicate>(last->getValueAt(i))->count();
  EXPECT_EQ(found, 2u);
}

TEST_F(AspexaBundle, CustomWeightsAndStepsThatMakeNone) {
  add({listPredicate("Note", {valuePredicate("E", 0).get(), valuePredicate("H", 60).get(),
                              valuePredicate("AX", 0.5).get()}),
       listPredicate("Note", {valuePredicate("E", 1).get(), valuePredicate("H", 62).get()})});
  OmbretteDriver* d = load();
  ASSERT_NE(d, nullptr);
  FindPredicatesWindowController* find = d->findPredicatesWindowController();
  // With nothing found the two actions differ: the one for one dimension leaves no weight, while
  // the one for two dimensions makes a named weight without events. Callers have to tell a null
  // weight from an empty one.
  find->setFindString("Rest");  // finds nothing
  run(*d, "doMakeCustom1DWeight:");
  EXPECT_EQ(d->weight(), nullptr);
  run(*d, "doMakeCustom2DWeight:");
  ASSERT_NE(d->weight(), nullptr);
  EXPECT_STREQ(d->weight()->nameString(), "AX Custom 2D");
  EXPECT_EQ(d->weight()->count(), 0u);

  find->setFindString("Note");
  run(*d, "doMakeCustom1DWeight:");
  ASSERT_NE(d->weight(), nullptr);
  EXPECT_EQ(d->weight()->count(), 1u);  // only the note with an "AX"
  // Both pop-ups on E: said, and nothing made.
  auto* second = ns::as<ns::PopUpButton>(d->perform("coordPopUp2").get());
  // Item 0 is E, as the alert's text below confirms, so both coordinates of the weight would be
  // the same. The pointer is tested here because the assertion comes after its use.
  if (second) second->selectItemAtIndex(0);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(run(*d, "doMakeCustom2DWeight:"));
  // The weight from the step before is gone as well, so a refused action does not leave an older
  // result standing as if it were new.
  EXPECT_EQ(d->weight(), nullptr);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_NE(panels.alerts[0].message.find("both pop-ups give E"), std::string::npos)
      << panels.alerts[0].message;

  // Step 2 searches but makes no weight; resigning key writes nothing.
  bool ended = false;
  d->performStepsUntil(2);
  // The callback writes to a local variable by reference, so the test must not leave this scope
  // while steps are still running.
  d->afterSteps([&](const StepsReport&) { ended = true; });
  // The steps need the event loop to go on, so the test turns it itself, for up to 30 seconds;
  // steps that never end then fail the next check instead of blocking the run.
  QElapsedTimer clock;
  clock.start();
  while (!ended && clock.elapsed() < 30000) QApplication::processEvents();
  EXPECT_TRUE(ended);
  EXPECT_EQ(d->weight(), nullptr);
}

}  // namespace
