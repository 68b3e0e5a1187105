// The "Ombrettes" menu as the program shows it: its structure and titles,
// one item per built-in plug-in, loading them, Show/Hide/Close All with the
// close question, drivers' own items, and menu validation.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>

#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/QtMenu.h"
#include "tests/Frameworks/Ombrino/TestSupport.h"
#include "tests/Frameworks/Ombrino/bundles/TestDriver.h"

// Checks one Distributor's plug-in menu from the user's side, through the QMenu built over its
// submenu. Before a test the fixture installs a test program bundle, makes a Distributor the
// application's delegate, awakens it and wraps its submenu in a QtMenu. The tests then trigger
// actions by title and read the outcome from the tool dictionary, the drivers' own counters or the
// alerts a scripted panel service recorded. After a sign-in or sign-out changes the model,
// refill() has to run before the QMenu's titles are read again.
TEST_DRIVER(MenuDriver, "Tonvel")

namespace {

// A document that says whether it is edited.
class EditedDocument : public ns::Object {
  NS_CLASS(EditedDocument)
 public:
  bool edited = false;
  bool isDocumentEdited() const { return edited; }
};

}  // namespace

// The class is local to this file, so code elsewhere can ask for the edited state only through
// this operation name.
NS_REGISTER_CLASS_WITH(EditedDocument, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "isDocumentEdited", &EditedDocument::isDocumentEdited);
})

namespace {

const std::string bundles = TQ_TEST_BUNDLES;

std::vector<std::string> titlesOf(const QMenu& menu) {
  std::vector<std::string> titles;
  for (QAction* a : menu.actions()) titles.push_back(a->text().toStdString());
  return titles;
}

// The first match wins and an unknown title gives nullptr. Callers chain trigger() or menu()
// straight onto the result, so they may pass only titles that the menu has.
QAction* actionTitled(const QMenu& menu, const char* title) {
  for (QAction* a : menu.actions())
    if (a->text() == title) return a;
  return nullptr;
}

// The program's bundle is the test layout Main/: PlugIns/ holds Lonely and
// Solo, and Main/ itself the companion Lonely.ombrette.patch.
class OmbrettesMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bundle has to be in place before awakeFromNib(), since the built-in items come from its
    // PlugIns folder.
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(bundles + "/Main"));
    // Which Distributor awoke first is remembered across instances. Without the reset only the
    // first test in the process would get a menu, and the assertion on the menu cell would stop
    // the later ones.
    Distributor::resetFirstAwakening();
    global_ = ns::make<Distributor>();
    ns::Application::shared().setDelegate(global_);
    global_->awakeFromNib();
    // A fatal failure in SetUp() makes gtest skip the test body, so the tests may use menu_
    // without checking it.
    ASSERT_NE(global_->ombrettesMenuCell(), nullptr);
    menu_ = new ns::QtMenu(global_->ombrettesMenuCell()->submenu(), &window_);
    window_.menuBar()->addMenu(menu_);
  }
  void TearDown() override {
    // Delegate and main bundle are process-wide, so they are taken back here while global_ is
    // still alive; otherwise the next test would start with them.
    ns::Application::shared().setDelegate(nullptr);
    ns::Bundle::setMainBundle(nullptr);
  }
  QMenu* loadMenu() const { return actionTitled(*menu_, "Load Ombrette")->menu(); }
  // The keys come in the dictionary's own order, which the tests compare as a list. That order
  // follows sign-in, not the alphabet: after two rounds of loading it is Lonely_1, Solo_1,
  // Lonely_2, Solo_2.
  std::vector<std::string> toolKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : *global_->toolDictionary()) keys.push_back(k->description());
    return keys;
  }

  // Declared before window_ and therefore destroyed after it, so the menu parented to the window
  // goes away while the Distributor owning the model still exists.
  ns::Ref<Distributor> global_;
  QMainWindow window_;
  ns::QtMenu* menu_ = nullptr;
};

TEST_F(OmbrettesMenu, StructureTitlesAndBuiltInPlugIns) {
  EXPECT_EQ(menu_->title(), "Ombrettes");
  EXPECT_EQ(titlesOf(*menu_),
            (std::vector<std::string>{"Load Ombrette", "Show All", "Hide All", "Close All"}));
  ASSERT_NE(loadMenu(), nullptr);
  EXPECT_EQ(titlesOf(*loadMenu()),
            (std::vector<std::string>{"Load File...", "Load All Build-Ins", "Lonely", "Solo"}));
  for (QAction* a : menu_->actions()) EXPECT_TRUE(a->shortcut().isEmpty());
  ns::Menu* builtIns = global_->buildInOmbrettesMenu();
  EXPECT_EQ(builtIns->itemAtIndex(0)->action(), "loadOmbrette:");
  EXPECT_EQ(builtIns->itemAtIndex(1)->action(), "loadAllBuildInOmbrettes:");
  // The two load commands take indexes 0 and 1, so the plug-ins start at 2. The item carries the
  // full path of its bundle, while its title is only the name without the extension.
  auto* path = ns::as<ns::String>(builtIns->itemAtIndex(2)->representedObject());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->str(), ns::Bundle::mainBundle().builtInPlugInsPath() + "/Lonely.ombrette");
  EXPECT_EQ(builtIns->itemAtIndex(3)->action(), "loadBuildInOmbrette:");
  EXPECT_EQ(builtIns->itemAtIndex(3)->target(), global_.get());
}

TEST_F(OmbrettesMenu, OnlyTheFirstAwakeningBuildsAMenu) {
  // The fixture has already awakened global_, so this is the second awakening and leaves the menu
  // cell null.
  auto second = ns::make<Distributor>();
  second->awakeFromNib();
  EXPECT_EQ(second->ombrettesMenuCell(), nullptr);
  // A document's coordinator builds its own when asked.
  second->setupOmbretteMenuCell();
  second->insertBuildInOmbretteMenuItems();
  // Four items are the two load commands plus Lonely and Solo.
  EXPECT_EQ(second->buildInOmbrettesMenu()->numberOfItems(), 4u);
  EXPECT_NE(second->ombrettesMenuCell()->submenu(), global_->ombrettesMenuCell()->submenu());
}

TEST_F(OmbrettesMenu, LoadAllBuildInsLoadsEachOncePerChoice) {
  // The scripted panels record alerts instead of opening them, so no dialog can block the run.
  // They are declared before the scope that installs them and so outlive it.
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  actionTitled(*loadMenu(), "Load All Build-Ins")->trigger();
  EXPECT_EQ(toolKeys(), (std::vector<std::string>{"Lonely_1", "Solo_1"}));
  menu_->refill();
  actionTitled(*loadMenu(), "Load All Build-Ins")->trigger();
  // Numbers are counted per name: with Lonely_1 and Solo_1 taken, the second round gets Lonely_2
  // and Solo_2.
  EXPECT_EQ(toolKeys(), (std::vector<std::string>{"Lonely_1", "Solo_1", "Lonely_2", "Solo_2"}));
  EXPECT_TRUE(panels.alerts.empty());
  // Lonely has no companion beside it: the one in the program's folder loaded first.
  auto* lonely = dynamic_cast<TestDriverBase*>(global_->toolForKey("Lonely_1"));
  ASSERT_NE(lonely, nullptr);
  EXPECT_TRUE(lonely->sawPatch());
}

TEST_F(OmbrettesMenu, OneBuiltInPlugInByItsItem) {
  actionTitled(*loadMenu(), "Solo")->trigger();
  EXPECT_EQ(toolKeys(), std::vector<std::string>{"Solo_1"});
  // The result holds just what this call added. The dictionary now has two Solo drivers, yet the
  // count is 1.
  EXPECT_EQ(global_->newToolsFromLoadingBuiltIn("Solo.ombrette")->count(), 1u);
}

TEST_F(OmbrettesMenu, ShowHideAndCloseAllWithTheQuestionAnswered) {
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  auto a = ns::make<MenuDriver>(), b = ns::make<MenuDriver>();
  // These drivers are made by the test and not loaded from a bundle, so the test sets their
  // coordinator itself.
  a->distributor = global_.get();
  b->distributor = global_.get();
  global_->signInOmbrette(a);
  global_->signInOmbrette(b);
  actionTitled(*menu_, "Show All")->trigger();
  EXPECT_TRUE(a->shown && b->shown);
  actionTitled(*menu_, "Hide All")->trigger();
  EXPECT_FALSE(a->shown || b->shown);
  // A pop-up of the menu sends as itself, chosen by a click or by a key.
  auto popUp = ns::make<ns::PopUpButton>();
  popUp->setMenu(global_->ombrettesMenuCell()->submenu());
  // Index 1 is Show All and 2 is Hide All. The two checks together prove that both drivers agree
  // with the expected state: if just one were shown, && would give false and || true, so one check
  // would fail either way.
  for (auto [index, shown] : {std::pair{1, true}, {2, false}}) {
    popUp->choose(index);
    EXPECT_EQ(a->shown && b->shown, shown) << index;
    EXPECT_EQ(a->shown || b->shown, shown) << index;
  }
  EXPECT_TRUE(panels.alerts.empty());

  // Answers are indexes into the alert's buttons, here OK at 0 and Cancel at 1.
  panels.alertAnswers = {1};  // Cancel
  actionTitled(*menu_, "Close All")->trigger();
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "Ombrette: Close");
  EXPECT_EQ(panels.alerts[0].message,
            "Closing the Ombrettes deletes all intermediate results. Proceed?");
  EXPECT_EQ(panels.alerts[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
  // Cancel must leave both drivers signed in, which the next Close All depends on.
  EXPECT_EQ(global_->ombretteList()->count(), 2u);

  panels.alertAnswers = {0};  // OK: every driver closes and signs out
  actionTitled(*menu_, "Close All")->trigger();
  EXPECT_EQ(a->closeCount + b->closeCount, 2);
  EXPECT_EQ(global_->toolDictionary()->count(), 0u);
}

TEST_F(OmbrettesMenu, DriversItemsFollowCloseAllWhileSignedIn) {
  auto driver = ns::make<MenuDriver>();
  // The driver has its item before it signs in; signing in and out is all the test does to bring
  // the item into the menu and take it away.
  driver->menuItem = ns::MenuItem::with("Tonvel Window");
  global_->signInOmbrette(driver);
  menu_->refill();
  EXPECT_EQ(titlesOf(*menu_), (std::vector<std::string>{"Load Ombrette", "Show All", "Hide All",
                                                        "Close All", "Tonvel Window"}));
  global_->signOutOmbrette(driver);
  menu_->refill();
  EXPECT_EQ(titlesOf(*menu_).size(), 4u);
}

TEST_F(OmbrettesMenu, SaveAndRevertFollowTheMainDocument) {
  auto save = ns::MenuItem::with("Save", "saveDocument:");
  auto other = ns::MenuItem::with("Other", "other:");
  save->setTarget(global_);
  other->setTarget(global_);
  global_->setSaveMenuCell(save);
  auto document = ns::make<EditedDocument>();
  ns::Application::shared().setMainWindowDocument(document);
  EXPECT_FALSE(ns::validateMenuItem(*save));
  // The control case: with the same unedited document an item with another action stays valid, so
  // it is the save action that depends on the edited state.
  EXPECT_TRUE(ns::validateMenuItem(*other));
  document->edited = true;
  EXPECT_TRUE(ns::validateMenuItem(*save));

  // menuActive answers whether it had to change the item.
  other->setEnabled(false);
  // The first call finds the item disabled, enables it and answers true; the second finds nothing
  // to change and answers false.
  EXPECT_TRUE(global_->menuActive(other));
  EXPECT_FALSE(global_->menuActive(other));
  EXPECT_TRUE(other->isEnabled());
  // The application outlives this test and TearDown() does not reset the document, so it is
  // cleared here before the local reference ends.
  ns::Application::shared().setMainWindowDocument(nullptr);
}

}  // namespace
