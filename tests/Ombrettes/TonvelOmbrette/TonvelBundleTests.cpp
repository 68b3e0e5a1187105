// The harmonic plug-in as the program's built-in: listed and loaded by a
// document's coordinator, its descriptions, its layout's panels, the items
// it adds to the plug-in menu and the weight view's graphic controls.
#include <gtest/gtest.h>

#include <QApplication>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "tests/Frameworks/Ombrette/Weight/WeightFixtures.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"

namespace {

using TonvelBundle = TonvelFixture;

// Keeps the menu's order, so a whole menu can be compared in one expectation.
std::vector<std::string> titlesOf(const ns::Menu& menu) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
    titles.push_back(menu.itemAtIndex(i)->title());
  return titles;
}

TEST_F(TonvelBundle, IsListedAmongTheBuiltInsAndLoadsAsOne) {
  // The menu cell is set up before the built-in items are inserted into its menu.
  coordinator->setupOmbretteMenuCell();
  coordinator->insertBuildInOmbretteMenuItems();
  const auto titles = titlesOf(*coordinator->buildInOmbrettesMenu());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Tonvel"), titles.end());

  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(driver->className(), "TonvelOmbretteDriver");
  EXPECT_EQ(driver->prediBase(), document.get());
  EXPECT_EQ(driver->nibFileName(), "TonvelOmbrette.nib");
  EXPECT_STREQ(driver->ombretteName(), "Tonvel");
  EXPECT_STREQ(driver->ombretteVersion(), "1.0");
  EXPECT_EQ(driver->ombretteSpace(), 3);
  EXPECT_EQ(classNumber(driver->classObject(), "ombretteImportSpace"), 11);
  std::vector<std::string> labels;
  // The array is held by a named reference: the loop dereferences it, and a temporary would be
  // gone before the first pass.
  const ns::Ref<ns::Array> columns = driver->ombretteImportSpaceLabels();
  for (const auto& l : *columns) labels.push_back(l->description());
  EXPECT_EQ(labels, (std::vector<std::string>{"E", "H", "D"}));
  // Its own layout, not the frameworks' default: the window has the panels.
  EXPECT_EQ(driver->myWindow()->title(), "Tonvel_1 (" + document->displayName() + ")");
  EXPECT_EQ(driver->tabView()->numberOfTabViewItems(), 2);
}

TEST_F(TonvelBundle, StartsWithAnEmptyAnalysis) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  auto* events = ns::as<ns::Object>(driver->perform("eventList").get());
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->className(), "OrderedList");
  const ns::Ref<ns::Object> count = events->perform("count");
  EXPECT_EQ(ns::as<ns::Number>(count.get())->intValue(), 0);
  const ns::Ref<ns::Object> sequence = driver->perform("chordSequence");
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->className(), "ChordSequence");
  // The weight of the chords exists only after a calculation; until then the answer is null, and
  // not an empty weight.
  EXPECT_EQ(driver->perform("chordWeight"), nullptr);
}

TEST_F(TonvelBundle, MenuItemsShowTheirPanelsBetweenTheFrameworksOwn) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  ns::Menu* menu = driver->ombretteMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(
      titlesOf(*menu),
      (std::vector<std::string>{"Info", "Help", "General Preferences", "Riemann Preferences",
                                "Tonality Preferences", "Noll Preferences", "Riemann Graph",
                                "Viterbi Settings", "Weight Function", "Weight View", "Load Weight",
                                "Save Weight As", "Graphic Preferences", "Show", "Hide", "Close"}));
  // Items 2 to 12 are the plug-in's own panels and commands. Info and Help before them and Show,
  // Hide and Close after them belong to the framework.
  for (std::size_t i = 2; i < 13; ++i) {
    ns::MenuItem* item = menu->itemAtIndex(i);
    EXPECT_TRUE(item->keyEquivalent().empty()) << item->title();
    // This item targets a window controller and not a window, hence showWindow: where the panels
    // take orderFront:.
    if (item->title() == "Viterbi Settings") {
      EXPECT_EQ(item->action(), "showWindow:");
      const ns::Ref<ns::Object> controller = driver->perform("chordProbabilityController");
      ASSERT_NE(controller, nullptr);
      EXPECT_EQ(item->target(), controller.get());
      EXPECT_TRUE(item->sendAction());
    } else if (item->title() == "Load Weight" || item->title() == "Save Weight As") {
      // Loading and saving are commands of the driver itself, so there is no panel to bring up.
      EXPECT_EQ(item->target(), driver) << item->title();
      EXPECT_EQ(item->action(), item->title() == "Load Weight" ? "loadWeight:" : "saveWeightAs:");
    } else {
      // Each panel is titled as its item and comes to the front when chosen.
      auto* panel = ns::as<ns::Window>(item->target());
      ASSERT_NE(panel, nullptr) << item->title();
      EXPECT_EQ(item->action(), "orderFront:");
      EXPECT_EQ(panel->title(), item->title());
      // The panel must be hidden beforehand, or its visibility after the action would prove
      // nothing.
      EXPECT_FALSE(panel->isVisible());
      EXPECT_TRUE(item->sendAction());
      EXPECT_TRUE(panel->isVisible()) << item->title();
    }
  }
}

// The panel the menu item of that title brings up, or null.
ns::Window* panelOf(const OmbretteDriver& driver, const std::string& title) {
  // An item whose target is not a window also gives null, as Viterbi Settings does with its
  // controller.
  ns::Menu* menu = driver.ombretteMenu();
  for (std::size_t i = 0; i < menu->numberOfItems(); ++i)
    if (menu->itemAtIndex(i)->title() == title)
      return ns::as<ns::Window>(menu->itemAtIndex(i)->target());
  return nullptr;
}

TEST_F(TonvelBundle, GraphicPreferencesHoldTheWeightViewsControls) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  // Held to the end of the test, because the view is used through a plain pointer.
  const ns::Ref<ns::Object> held = driver->perform("weightView");
  auto* view = ns::as<WeightView>(held.get());
  ns::Window* prefs = panelOf(*driver, "Graphic Preferences");
  ns::Window* plot = panelOf(*driver, "Weight View");
  ASSERT_TRUE(view && prefs && plot);
  // Checked before the list below, which already asks the pop-up for its widget.
  ASSERT_NE(view->boildDownPopUp(), nullptr);
  const std::vector<QWidget*> controls{
      view->lineWidthField(),  view->radiusField(),   view->gridMeshField(),
      view->gridOriginField(), view->gridSwitch(),    view->meanLevelSwitch(),
      view->linesSwitch(),     view->splinesSwitch(), view->boildDownPopUp()->widget()};
  // The weight view answers these controls as its own, but the layout puts them in another window.
  // The view and the panel must therefore come from the same loaded layout.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    ASSERT_NE(controls[i], nullptr) << i;
    EXPECT_TRUE(prefs->contentView()->isAncestorOf(controls[i])) << i;
  }

  // Once a weight is shown, a new line width is what the view draws with.
  plot->orderFront();
  prefs->orderFront();
  view->displayWeight(weightOf(1, {{0, 1}, {2, 3}, {4, 2}}).get());
  // Lets the pending window events run, so that the view has been through a display of the weight
  // before its line width is read.
  QApplication::processEvents();
  EXPECT_EQ(view->lineWidth, 0);
  view->lineWidthField()->setText("2.5");
  // Setting the text from code does not emit editingFinished, which Qt sends when the user ends
  // the input, so the test sends it.
  emit view->lineWidthField()->editingFinished();
  QApplication::processEvents();
  EXPECT_EQ(view->lineWidth, 2.5);
}

TEST_F(TonvelBundle, ClosingClosesEveryPanel) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  // Keeps the driver alive past its own closing, when the coordinator gives it up.
  ns::Ref<OmbretteDriver> keep(driver);
  std::vector<ns::Ref<ns::Window>> shown;
  ns::Menu* menu = driver->ombretteMenu();
  // Brings up the panel of each item that targets a window, including those never opened before,
  // and holds them so that they can still be asked after the driver has closed. The eight are the
  // four preference panels from General to Noll, the Riemann graph, the weight function, the
  // weight view and the graphic preferences.
  for (std::size_t i = 0; i < menu->numberOfItems(); ++i)
    if (auto* panel = ns::as<ns::Window>(menu->itemAtIndex(i)->target())) {
      panel->orderFront();
      shown.emplace_back(panel);
    }
  ASSERT_EQ(shown.size(), 8u);
  driver->closeOmbrette();
  for (const auto& panel : shown) EXPECT_FALSE(panel->isVisible()) << panel->title();
  // A closed plug-in must also be gone from the coordinator's table, not merely hidden.
  EXPECT_EQ(coordinator->toolForKey("Tonvel_1"), nullptr);
}

}  // namespace
