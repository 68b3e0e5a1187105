// The coordinator's toolbar on a plain window: default and allowed items,
// the three items, the plug-in pull-down, the own-inspector switch and its
// menu form.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QToolButton>

#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

// Sets up a Distributor's toolbar on a plain window and checks both what it offers and what its
// controls do. The plug-in menu is given to the coordinator before the toolbar is made, because
// the pull-down among the default items shows that menu. User defaults are pointed at a temporary
// folder first, since the toolbar saves its configuration and a stored layout would otherwise
// carry over between tests. One test inspects the items and their views, the other works the
// own-inspector switch and follows hasOwnInspector().
class DistributorToolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::UserDefaults::setConfigurationFolder(folder_.path().string());
    // Drops defaults already in memory, so that the next use starts from the empty folder set just
    // before.
    ns::UserDefaults::resetStandardUserDefaults();
    auto plugIns = ns::Menu::withTitle("Ombrettes");
    plugIns->addItemWithTitle("Show All", "showAllOmbrettes:", "");
    auto cell = ns::MenuItem::with("Ombrettes");
    cell->setSubmenu(plugIns.get());
    coordinator->setOmbrettesMenuCell(cell.get());
    coordinator->setupToolbarWithWindow(window.get());
  }
  void TearDown() override {
    ns::UserDefaults::resetStandardUserDefaults();
    ns::UserDefaults::setConfigurationFolder("");
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> ids;
    for (const auto& item : window->toolbar()->items()) ids.push_back(item->itemIdentifier());
    return ids;
  }
  // Declared first and so destroyed last: the folder is still there while the window and
  // coordinator are torn down.
  TemporaryFolder folder_;
  ns::Ref<Distributor> coordinator = ns::make<Distributor>();
  ns::Ref<ns::Window> window = ns::make<ns::Window>(false);
};

}  // namespace

TEST_F(DistributorToolbar, ShowsTheDefaultItemsAndOffersTheAllowedOnes) {
  ns::Toolbar* toolbar = window->toolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->identifier(), "DistributorToolbar");
  EXPECT_EQ(toolbar->displayMode(), ns::Toolbar::DisplayMode::IconOnly);
  EXPECT_TRUE(toolbar->allowsUserCustomization());
  EXPECT_TRUE(toolbar->autosavesConfiguration());
  EXPECT_EQ(shown(), (std::vector<std::string>{"Inspector", "Ombrettes"}));
  // Seven identifiers are allowed while only two are shown at the start; the switch tested below
  // is one the user has to add.
  EXPECT_EQ(toolbar->allowedItemIdentifiers()->count(), 7u);
  ns::ToolbarItem* inspector = toolbar->itemWithIdentifier("Inspector");
  EXPECT_EQ(inspector->toolTip(), "Show General Purpose Object Inspector");
  EXPECT_EQ(inspector->action(), "showInspector:");
  EXPECT_EQ(inspector->target(), coordinator.get());
  ns::ToolbarItem* plugIns = toolbar->itemWithIdentifier("Ombrettes");
  EXPECT_EQ(plugIns->toolTip(), "Menu for local Ombrettes");
  EXPECT_EQ(plugIns->minSize(), (ns::Size{150, 30}));
  EXPECT_EQ(plugIns->maxSize(), (ns::Size{250, 30}));
  // A pull-down of the plug-in menu itself, which takes no keyboard focus.
  auto* button = qobject_cast<QToolButton*>(plugIns->view());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Ombrettes");
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  auto* menu = dynamic_cast<ns::QtMenu*>(button->menu());
  ASSERT_NE(menu, nullptr);
  // Both the pull-down and the item's menu form use the coordinator's own submenu and not a copy,
  // so a change to that menu concerns both.
  EXPECT_EQ(menu->model(), coordinator->ombrettesMenuCell()->submenu());
  EXPECT_EQ(plugIns->menuFormRepresentation()->submenu(), menu->model());
  // An identifier the coordinator does not know gives null and no empty item.
  EXPECT_EQ(
      coordinator->toolbarItemForItemIdentifierWillBeInsertedIntoToolbar(toolbar, "Else", true),
      nullptr);
}

TEST_F(DistributorToolbar, TheSwitchShowsAndTogglesTheOwnInspector) {
  ns::Toolbar* toolbar = window->toolbar();
  // The two default items hold indexes 0 and 1, so index 2 appends the switch.
  toolbar->insertItemWithItemIdentifierAtIndex("ToggleOwnInspector", 2);
  ns::ToolbarItem* item = toolbar->itemWithIdentifier("ToggleOwnInspector");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->label(), "Own/Global Inspector");
  EXPECT_EQ(item->minSize(), (ns::Size{30, 30}));
  EXPECT_EQ(item->maxSize(), (ns::Size{100, 30}));
  auto* box = qobject_cast<QCheckBox*>(item->view());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Own Inspector");
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(coordinator->hasOwnInspector());
  // click() acts like the user's click and sends the signals, where setting the check state alone
  // would not send clicked().
  box->click();
  EXPECT_TRUE(coordinator->hasOwnInspector());
  box->click();
  EXPECT_FALSE(coordinator->hasOwnInspector());
  ns::MenuItem* form = item->menuFormRepresentation();
  EXPECT_EQ(form->title(), "Own Inspector");
  // Calls the menu form the way a menu would: its action by name on its target, with the item
  // itself as sender. After on and off by the box, this third toggle switches the own inspector
  // on.
  form->target()->perform(form->action(), {ns::Ref<ns::Object>(form)});
  EXPECT_TRUE(coordinator->hasOwnInspector());
  // Asks for another item while the own inspector exists; its box must start out checked, taking
  // its state from the coordinator and not from a default.
  auto again = coordinator->toolbarItemForItemIdentifierWillBeInsertedIntoToolbar(
      toolbar, "ToggleOwnInspector", true);
  EXPECT_TRUE(qobject_cast<QCheckBox*>(again->view())->isChecked());
}
