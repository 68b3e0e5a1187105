// Toolbars made by their delegate, customised and saved under their
// identifier; tab views; what a window tells its delegate and how its
// content is taken and replaced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/TabView.h"
#include "Platform/AppKit/Toolbar.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

using namespace ns;

namespace {

// Makes "A", "B" and the pop-up "P"; counts what it made.
class Maker : public Object {
  NS_CLASS(Maker)
 public:
  // Identifiers in the order they were asked for. A refused identifier is not recorded, because
  // the push comes after the check. Tests clear the list before a step to see just what that step
  // makes.
  std::vector<std::string> made;
  // The maker hands out whatever stands here when it is asked, so a test can change the defaults
  // between two toolbars and tell a saved configuration from the default one.
  std::vector<std::string> defaults = {"A", "P", "B"};
  // Counts both the toolbar items' actions and those of the pop-up's entry, since both target this
  // object with "act:".
  int actions = 0;

  // The toolbar and the flag are ignored, so an item comes out the same whatever it is made for.
  // An identifier outside the three is answered with null.
  Ref<ToolbarItem> toolbarItemForItemIdentifierWillBeInsertedIntoToolbar(Toolbar*,
                                                                         const std::string& id,
                                                                         bool) {
    if (id != "A" && id != "B" && id != "P") return nullptr;
    made.push_back(id);
    auto item = make<ToolbarItem>(id);
    item->setLabel("Label " + id);
    item->setPaletteLabel("Palette " + id);
    item->setTarget(this);
    item->setAction("act:");
    // "P" is the item with a view. Its pop-up and its menu form share one menu, and the limits of
    // 150 and 250 are what the tests look for on the widget.
    if (id == "P") {
      auto popUp = make<PopUpButton>();
      auto menu = Menu::withTitle("P");
      menu->addItemWithTitle("first", "act:", "")->setTarget(this);
      popUp->setMenu(menu.get());
      // The pop-up object goes along with its widget, because the local reference to it ends with
      // this block.
      item->setView(popUp->widget(), popUp.get());
      item->setMinSize({150, 30});
      item->setMaxSize({250, 30});
      auto form = MenuItem::with("Label P");
      form->setSubmenu(menu.get());
      item->setMenuFormRepresentation(form.get());
    }
    return item;
  }
  Ref<Array> toolbarDefaultItemIdentifiers(Toolbar*) { return texts(defaults); }
  // Wider than the defaults by the separator, which a test can therefore add through the
  // customisation menu. The toolbar tests also rely on "Gone" being absent here.
  Ref<Array> toolbarAllowedItemIdentifiers(Toolbar*) {
    return texts({"A", "B", "P", ToolbarSeparatorItemIdentifier});
  }
  void act(Object*) { ++actions; }

  // Static, so that a test can also use it to write a saved configuration by hand.
  static Ref<Array> texts(const std::vector<std::string>& list) {
    auto a = Array::mutableArray();
    for (const auto& t : list) a->addObject(String::with(t));
    return a;
  }
};

// Records what the window and the tab view tell it.
class Listener : public Object {
  NS_CLASS(Listener)
 public:
  std::vector<std::string> heard;
  void windowDidBecomeKey(Object*) { heard.push_back("becomeKey"); }
  void windowDidResignKey(Object*) { heard.push_back("resignKey"); }
  void tabViewDidSelectTabViewItem(TabView*, TabViewItem* item) {
    heard.push_back("selected " + item->identifier());
  }
};

}  // namespace

NS_REGISTER_CLASS_WITH(Maker, Object, 0, [](Class& c) {
  // The selector text is what ties a delegate message to a method, so it must carry one colon for
  // each argument: three here for the toolbar, the identifier and the flag.
  NS_OPERATION(c, "toolbar:itemForItemIdentifier:willBeInsertedIntoToolbar:",
               &Maker::toolbarItemForItemIdentifierWillBeInsertedIntoToolbar);
  NS_OPERATION(c, "toolbarDefaultItemIdentifiers:", &Maker::toolbarDefaultItemIdentifiers);
  NS_OPERATION(c, "toolbarAllowedItemIdentifiers:", &Maker::toolbarAllowedItemIdentifiers);
  NS_OPERATION(c, "act:", &Maker::act);
})
NS_REGISTER_CLASS_WITH(Listener, Object, 0, [](Class& c) {
  NS_OPERATION(c, "windowDidBecomeKey:", &Listener::windowDidBecomeKey);
  NS_OPERATION(c, "windowDidResignKey:", &Listener::windowDidResignKey);
  NS_OPERATION(c, "tabView:didSelectTabViewItem:", &Listener::tabViewDidSelectTabViewItem);
})

namespace {

// A blank follows each identifier, the last one too, so expected texts end in a blank: "A P B ".
std::string idsOf(const Toolbar& toolbar) {
  std::string ids;
  for (const auto& item : toolbar.items()) ids += item->itemIdentifier() + " ";
  return ids;
}

// Finds an entry by the identifier it represents, as its title is the palette label instead. The
// menu keeps ownership, so it must outlive the pointer. The answer is null when no entry fits.
MenuItem* entryFor(Menu& menu, const std::string& id) {
  // An entry that represents nothing, or something other than a text, fails the cast and is passed
  // over.
  for (const auto& item : menu.items())
    if (auto* text = as<String>(item->representedObject()); text && text->str() == id)
      return item.get();
  return nullptr;
}

// GoogleTest builds a new fixture for each test, so the private defaults last exactly as long as
// one test and are set up before its first toolbar.
class ToolbarTest : public ::testing::Test {
 protected:
  PrivateDefaults defaults;
  // The name is "Tools" each time, so two toolbars made in one test share a configuration key.
  // Tests declare the maker before the toolbar, which makes it outlive the toolbar.
  Ref<Toolbar> made(Maker& maker, bool autosaves = true) {
    auto toolbar = make<Toolbar>("Tools");
    toolbar->setAllowsUserCustomization(true);
    toolbar->setDelegate(&maker);
    toolbar->setAutosavesConfiguration(autosaves);
    return toolbar;
  }
};

TEST_F(ToolbarTest, StartsWithTheDelegatesDefaultsAndSendsItemActions) {
  auto maker = make<Maker>();
  // Without autosaving, the key must still be unset at the end, even though the toolbar was filled
  // and used.
  auto toolbar = made(*maker, false);
  EXPECT_EQ(idsOf(*toolbar), "A P B ");
  EXPECT_TRUE(toolbar->widget()->isAncestorOf(toolbar->itemWithIdentifier("P")->view()));
  EXPECT_EQ(toolbar->itemWithIdentifier("P")->view()->maximumWidth(), 250);
  EXPECT_TRUE(toolbar->itemWithIdentifier("A")->sendAction());
  EXPECT_EQ(maker->actions, 1);
  auto* combo = qobject_cast<QComboBox*>(toolbar->itemWithIdentifier("P")->view());
  ASSERT_NE(combo, nullptr);
  // Emitting the signal stands for a person choosing row 0, the entry "first". Its target is the
  // maker, so the count goes from 1 to 2.
  emit combo->activated(0);  // the pop-up's item sends its own action
  EXPECT_EQ(maker->actions, 2);
  EXPECT_EQ(UserDefaults::standardUserDefaults()->objectForKey(toolbar->configurationKey()),
            nullptr);
}

TEST_F(ToolbarTest, CustomisingSavesTheConfigurationUnderTheIdentifier) {
  auto maker = make<Maker>();
  {
    // The inner block drops the first toolbar before the second is made, so the second can learn
    // of the changes through the user defaults alone.
    auto toolbar = made(*maker);
    Ref<Menu> menu = toolbar->customizationMenu();
    EXPECT_EQ(entryFor(*menu, "A")->state(), 1);
    EXPECT_EQ(entryFor(*menu, "A")->title(), "Palette A");
    // An entry toggles its item: "A P B " becomes "P B ", and the separator, absent until now, is
    // then added at the end.
    entryFor(*menu, "A")->sendAction();  // removes A
    entryFor(*menu, ToolbarSeparatorItemIdentifier)->sendAction();
    EXPECT_EQ(idsOf(*toolbar), std::string("P B ") + ToolbarSeparatorItemIdentifier + " ");
    toolbar->setDisplayMode(Toolbar::DisplayMode::IconOnly);
  }
  maker->made.clear();
  // Had the saved configuration been ignored, the second toolbar would show "B " instead of the
  // three saved items.
  maker->defaults = {"B"};
  auto again = made(*maker);
  EXPECT_EQ(idsOf(*again), std::string("P B ") + ToolbarSeparatorItemIdentifier + " ");
  EXPECT_EQ(again->displayMode(), Toolbar::DisplayMode::IconOnly);
  Ref<Menu> menu = again->customizationMenu();
  menu->itemWithTitle("Use Default Items")->sendAction();
  EXPECT_EQ(idsOf(*again), "B ");
}

TEST_F(ToolbarTest, ARemovedItemIsMadeAgainWhenPutBack) {
  auto maker = make<Maker>();
  auto toolbar = made(*maker);
  maker->made.clear();
  Ref<Menu> menu = toolbar->customizationMenu();
  // The same entry first removes and then restores the item. The restored item goes to the end
  // rather than back to its old place, so "A P B " ends as "A B P ".
  entryFor(*menu, "P")->sendAction();
  EXPECT_EQ(toolbar->itemWithIdentifier("P"), nullptr);
  entryFor(*menu, "P")->sendAction();
  EXPECT_EQ(maker->made, std::vector<std::string>{"P"});
  EXPECT_EQ(idsOf(*toolbar), "A B P ");
}

TEST_F(ToolbarTest, SavedIdentifiersNoLongerAllowedAreLeftOut) {
  auto maker = make<Maker>();
  auto config = Dictionary::mutableDictionary();
  // "Gone" is not among the allowed identifiers and the second "B" repeats the first, so both drop
  // out. The saved order wins over the defaults, and "P", not saved, stays away.
  config->setObjectForKey(Maker::texts({"Gone", "B", "A", "B"}).get(), "TB Item Identifiers");
  // The key must end in the identifier that made() gives its toolbar, and must be set before the
  // toolbar is made.
  UserDefaults::standardUserDefaults()->setObjectForKey(config.get(),
                                                        "NSToolbar Configuration Tools");
  auto toolbar = made(*maker);
  EXPECT_EQ(idsOf(*toolbar), "B A ");
}

TEST_F(ToolbarTest, LabelOnlyModeShowsAViewItemsMenuForm) {
  auto maker = make<Maker>();
  auto toolbar = made(*maker, false);
  toolbar->setDisplayMode(Toolbar::DisplayMode::LabelOnly);
  const auto actions = toolbar->widget()->actions();
  // Asserted because the next lines index the list. Index 1 is "P" in the default order A, P, B.
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[1]->text().toStdString(), "Label P");
  ASSERT_NE(actions[1]->menu(), nullptr);
  // Leaving the label mode must bring back the item's own view, not keep the menu form in its
  // place.
  toolbar->setDisplayMode(Toolbar::DisplayMode::IconOnly);
  EXPECT_NE(qobject_cast<QComboBox*>(toolbar->itemWithIdentifier("P")->view()), nullptr);
}

TEST_F(ToolbarTest, WithoutCustomisationTheMenuIsEmpty) {
  auto maker = make<Maker>();
  // Built by hand because made() would turn customisation on. The menu stays empty although the
  // delegate allows four identifiers.
  auto toolbar = make<Toolbar>("Fixed");
  toolbar->setDelegate(maker.get());
  EXPECT_EQ(toolbar->customizationMenu()->numberOfItems(), 0u);
}

TEST(TabView, ItemsByIdentifierAndTheDelegateToldOfTheSelection) {
  auto listener = make<Listener>();
  TabView tabs;
  // Set before the tabs are added. The test looks at the last message alone, so messages sent
  // while adding do not matter.
  tabs.setDelegate(listener.get());
  for (const char* id : {"Import", "Evaluation"}) {
    auto item = make<TabViewItem>(id);
    item->setLabel(id);
    item->setView(new QLabel(id));
    tabs.addTabViewItem(item.get());
  }
  EXPECT_EQ(tabs.numberOfTabViewItems(), 2);
  EXPECT_EQ(tabs.indexOfTabViewItemWithIdentifier("Evaluation"), 1);
  EXPECT_EQ(tabs.indexOfTabViewItemWithIdentifier("Script"), TabView::NotFound);
  tabs.selectTabViewItemWithIdentifier("Evaluation");
  EXPECT_EQ(tabs.selectedTabViewItem()->identifier(), "Evaluation");
  EXPECT_EQ(tabs.tabWidget()->tabText(1).toStdString(), "Evaluation");
  // The label changes after the item was added and must reach Qt's tab, while the identifier stays
  // "Import".
  tabs.tabViewItemWithIdentifier("Import")->setLabel("Find");
  EXPECT_EQ(tabs.tabWidget()->tabText(0).toStdString(), "Find");
  EXPECT_EQ(listener->heard.back(), "selected Evaluation");
  // An unknown identifier leaves the selection as it was.
  tabs.selectTabViewItemWithIdentifier("Nothing");
  EXPECT_EQ(tabs.selectedTabViewItem()->identifier(), "Evaluation");
}

TEST(WindowContent, TakenWholeAndReplaced) {
  Window window(false);
  auto* a = new QLabel("a");
  // A single widget in the content comes back as itself, with no container around it.
  window.contentView()->layout()->addWidget(a);
  EXPECT_EQ(window.takeContentView(), a);
  window.contentView()->layout()->addWidget(new QLabel("b"));
  window.contentView()->layout()->addWidget(new QLabel("c"));
  // Two widgets come back beneath one parent, which the caller then owns. Taking the content again
  // when nothing was added still gives a widget, just without labels.
  std::unique_ptr<QWidget> both(window.takeContentView());
  EXPECT_EQ(both->findChildren<QLabel*>().size(), 2);
  std::unique_ptr<QWidget> none(window.takeContentView());
  EXPECT_TRUE(none->findChildren<QLabel*>().isEmpty());
  auto* replacement = new QLabel("r");
  window.setContentView(replacement);
  EXPECT_EQ(replacement->parent(), window.widget());
}

TEST(WindowContent, TheDelegateHearsOfKeyChanges) {
  auto listener = make<Listener>();
  Window window(false);
  window.setDelegate(listener.get());
  // The events are sent straight to the widget and handled before sendEvent returns, so the test
  // needs neither a shown window nor a window system that grants focus.
  QEvent activate(QEvent::WindowActivate), deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(window.widget(), &activate);
  QApplication::sendEvent(window.widget(), &deactivate);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"becomeKey", "resignKey"}));
}

TEST(WindowContent, AToolbarSitsAboveTheContentBelowTheMenus) {
  auto maker = make<Maker>();
  Window window(false);
  auto toolbar = make<Toolbar>("T");
  toolbar->setDelegate(maker.get());
  window.setToolbar(toolbar.get());
  EXPECT_EQ(window.toolbar(), toolbar.get());
  EXPECT_TRUE(window.widget()->isAncestorOf(toolbar->widget()));
  // Taking the toolbar off detaches its widget but leaves it alive, so the same toolbar can be set
  // again below.
  window.setToolbar(nullptr);
  EXPECT_EQ(toolbar->widget()->parent(), nullptr);

  // Menus and toolbar share the place above the content.
  window.addMenu(Menu::withTitle("File").get());
  // With a menu already in place, setting the toolbar must leave the menu bar and its one entry
  // there.
  window.setToolbar(toolbar.get());
  auto* bar = window.widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->actions().size(), 1);
  EXPECT_TRUE(window.widget()->isAncestorOf(toolbar->widget()));
}

}  // namespace
