// The motif-analysis patch plug-in as the program's built-in: listed and
// loaded by a document's coordinator, its descriptions, its window (the
// document's, rebuilt into the framework's tabs) and its panels, a document
// that is never saved, read or listed, and closing.
#include <QApplication>
#include <QLabel>

#include "Platform/AppKit/DocumentController.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/ArcolPatchFixture.h"

namespace {

using ArcolPatchBundle = ArcolPatchFixture;

std::vector<std::string> titlesOf(const ns::Menu& menu) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
    titles.push_back(menu.itemAtIndex(i)->title());
  return titles;
}

TEST_F(ArcolPatchBundle, IsListedAmongTheBuiltInsAndLoadsAsOne) {
  coordinator->setupOmbretteMenuCell();
  coordinator->insertBuildInOmbretteMenuItems();
  const auto titles = titlesOf(*coordinator->buildInOmbrettesMenu());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "ArcolPatch"), titles.end());

  ASSERT_NE(loadArcolPatch(), nullptr);
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(driver->className(), "ArcolPatchOmbretteDriver");
  EXPECT_EQ(driver->nibFileName(), "ArcolPatchOmbrette.nib");
  EXPECT_STREQ(driver->ombretteName(), "ArcolPatch");
  EXPECT_STREQ(driver->ombretteVersion(), "0.01");
  EXPECT_EQ(driver->ombretteSpace(), 3);
  EXPECT_EQ(driver->ombretteObjectClass()->name(), "ArcolPatchOmbrette");
  ASSERT_NE(driver->ombretteObject(), nullptr);
  EXPECT_EQ(driver->ombretteObject()->className(), "ArcolPatchOmbrette");
  EXPECT_EQ(driver->perform("arcolPatchObject").get(), driver->ombretteObject());
  std::vector<std::string> labels;
  const ns::Ref<ns::Array> columns = driver->ombretteImportSpaceLabels();
  for (const auto& l : *columns) labels.push_back(l->description());
  EXPECT_EQ(labels, (std::vector<std::string>{"E", "H"}));

  // The document's window is the plug-in's, in the framework's two tabs,
  // its calculations on the "Evaluation" tab.
  ASSERT_NE(driver->myWindow(), nullptr);
  const ns::Ref<ns::Object> controllerWindow = controller->perform("window");
  EXPECT_EQ(controllerWindow.get(), driver->myWindow());
  EXPECT_EQ(driver->myWindow()->title(), "ArcolPatch_1 (" + document->displayName() + ")");
  ASSERT_EQ(driver->tabView()->numberOfTabViewItems(), 2);
  EXPECT_TRUE(driver->tabView()->widget()->isAncestorOf(control("calculateButton")->control()));
  EXPECT_TRUE(driver->myWindow()->isVisible());
  // The weight's name is the driver's field.
  EXPECT_EQ(driver->weightName(), control("weightNameTextField")->control());
  EXPECT_EQ(controller->perform("ombretteDriver").get(), driver);
  ASSERT_NE(driver->myInfoPanel(), nullptr);
  // Its information panel says what the bundle is for.
  bool said = false;
  for (const QLabel* label : driver->myInfoPanel()->widget()->findChildren<QLabel*>())
    said |= label->text().startsWith("Motif analysis:");
  EXPECT_TRUE(said);

  // Every object appends its value to a list by name once the bundle is in.
  const ns::Ref<ns::Array> values = ns::Array::mutableArray();
  ns::String::with("12.7 bars")->perform("addIntValueToArray:", {values});
  ns::String::with("12.7 bars")->perform("addDoubleValueToArray:", {values});
  ASSERT_EQ(values->count(), 2u);
  EXPECT_EQ(values->objectAtIndex(0)->description(), "12");
  EXPECT_EQ(values->objectAtIndex(1)->description(), "12.7");
}

TEST_F(ArcolPatchBundle, ItsDocumentIsNeverSavedReadOrListed) {
  ASSERT_NE(loadArcolPatch(), nullptr);
  auto* patch = ns::as<ns::Document>(driver->perform("patchDocument").get());
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->className(), "ArcolPatchDocument");
  EXPECT_EQ(patch->dataRepresentationOfType("any"), nullptr);
  EXPECT_TRUE(patch->loadDataRepresentationOfType(*ns::make<ns::Data>(), "any"));
  for (const auto& listed : ns::DocumentController::shared().documents())
    EXPECT_NE(listed.get(), patch);
  EXPECT_EQ(patch->perform("tonSep")->description(), " ");
  EXPECT_EQ(patch->perform("valSep")->description(), ",");
  // A new analysis drops everything the old one had.
  const ns::Ref<ns::Object> before(analysis());
  patch->perform("newGesamtAnalyse");
  EXPECT_NE(analysis(), before.get());
  EXPECT_EQ(analysis()->className(), "GesamtAnalyse");
}

TEST_F(ArcolPatchBundle, ThePanelsComeFromTheWindowsButtonsAndCloseWithThePlugIn) {
  ASSERT_NE(loadArcolPatch(), nullptr);
  ns::Ref<OmbretteDriver> keep(driver);
  auto* filter = control<ns::Window>("motifFilterPanel");
  auto* results = control<ns::Window>("textResultsPanel");
  ASSERT_TRUE(filter && results);
  EXPECT_EQ(filter->title(), "Transformations");
  EXPECT_EQ(results->title(), "Text Results");
  EXPECT_FALSE(filter->isVisible());
  click(control("motifFilterPanelButton"));
  click(control("detailsButton"));
  EXPECT_TRUE(filter->isVisible());
  EXPECT_TRUE(results->isVisible());
  const ns::Ref<ns::Window> window(driver->myWindow());
  driver->closeOmbrette();
  EXPECT_FALSE(filter->isVisible());
  EXPECT_FALSE(results->isVisible());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(coordinator->toolForKey("ArcolPatch_1"), nullptr);
  EXPECT_TRUE(panels.alerts.empty());
}

}  // namespace
