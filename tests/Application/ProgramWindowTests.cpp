// The program as a newcomer meets it, offscreen: the main window's menus,
// the example opened from the command line and from File > Open..., a file
// that cannot be opened, Open Recent and About.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColumnView>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Application/ProgramWindow.h"
#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Frameworks/Predicates/PredicateManager.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

std::string example(const char* extension = "mid") {
  return std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g." + extension;
}

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::UserDefaults::setProcessArguments({});
    ns::UserDefaults::setConfigurationFolder(folder.path().string());
    ns::UserDefaults::resetStandardUserDefaults();
    awakeProgramCoordinator(*distributor, *preferences);
    window = std::make_unique<ProgramWindow>(*distributor, *preferences, [this] { ++quits; });
  }
  void TearDown() override {
    for (const auto& d : std::vector(documents().documents())) d->close();
    window.reset();
    ns::Application::shared().setDelegate(nullptr);
    ns::UserDefaults::setConfigurationFolder("");
    ns::UserDefaults::resetStandardUserDefaults();
  }
  static ns::DocumentController& documents() { return ns::DocumentController::shared(); }
  VudeDocument* onlyDocument() {
    EXPECT_EQ(documents().documents().size(), 1u);
    return documents().documents().empty()
               ? nullptr
               : ns::as<VudeDocument>(documents().documents().front().get());
  }
  // The example opened from the command line, and its predicate window.
  PredicateManager* openedExampleWindow() {
    openFilesNamedIn({example()});
    if (VudeDocument* doc = onlyDocument())
      for (const auto& c : doc->windowControllers())
        if (auto* m = ns::as<PredicateManager>(c.get())) return m;
    return nullptr;
  }
  // What an opened example must be: one new score, selected, an edited
  // predicate base that asks for a place when saved.
  void expectImportedExample(VudeDocument* doc) {
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->scorePredicate()->count(), 1u);
    auto* score = ns::as<GenericPredicate>(doc->scorePredicate()->getValueAt(0));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->name()->str(), "Score");
    EXPECT_EQ(doc->selected(), score);
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(doc->fileType(), "PrediBase");
    const std::size_t asked = panels.saves.size();
    doc->saveDocument(nullptr);
    ASSERT_EQ(panels.saves.size(), asked + 1);
    EXPECT_EQ(panels.saves.back().requiredFileType, "prediBase");
  }

  TemporaryFolder folder;
  ScriptedPanels panels;
  ns::ScopedPanelService answering{panels};
  ns::Ref<Distributor> distributor = ns::make<Distributor>();
  ns::Ref<OmbrinoPreferences> preferences = ns::make<OmbrinoPreferences>();
  std::unique_ptr<ProgramWindow> window;
  int quits = 0;
};

TEST_F(ProgramWindowTest, TheMenusHoldWhatADesktopProgramOffers) {
  const struct {
    const char* menu;
    const char* title;
    const char* shortcut;
  } items[] = {
      {"File", "New", "Ctrl+N"},
      {"File", "Open...", "Ctrl+O"},
      {"File", "Open Recent", ""},
      {"File", "Save", "Ctrl+S"},
      {"File", "Save As...", "Ctrl+Shift+S"},
      {"File", "Revert to Saved", ""},
      {"File", "Close", "Ctrl+W"},
      {"File", "Preferences...", ""},
      {"File", "Quit", "Ctrl+Q"},
      {"Help", "About", ""},
  };
  QStringList menus;
  for (QAction* a : window->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"File", "Ombrettes", "Tools", "Add Tool to Doc", "Help"}));
  // The window holds nothing else: no empty field below its menus.
  EXPECT_EQ(window->size(), window->menuBar()->sizeHint());
  for (const auto& item : items) {
    QAction* a = window->action(item.menu, item.title);
    ASSERT_TRUE(a) << item.menu << " > " << item.title;
    if (item.shortcut) {
      EXPECT_EQ(a->shortcut(), QKeySequence(item.shortcut)) << item.title;
    }
  }
  window->action("File", "Quit")->trigger();
  EXPECT_EQ(quits, 1);
}

TEST_F(ProgramWindowTest, TheExampleOpensFromTheCommandLineAndFromOpen) {
  openFilesNamedIn({"-NSSomeDefault", "YES", example()});
  EXPECT_TRUE(panels.alerts.empty());
  expectImportedExample(onlyDocument());
  onlyDocument()->close();

  panels.openAnswers.push_back(example());
  window->action("File", "Open...")->trigger();
  ASSERT_EQ(panels.opens.size(), 1u);
  const auto& offered = panels.opens[0].fileTypes;
  for (const char* extension : {"prediBase", "mid", "midi", "score", "nxPrediBase"})
    EXPECT_NE(std::find(offered.begin(), offered.end(), extension), offered.end()) << extension;
  expectImportedExample(onlyDocument());
  EXPECT_TRUE(panels.alerts.empty());

  // The score file of the example opens the same way.
  onlyDocument()->close();
  openFilesNamedIn({example("score")});
  EXPECT_TRUE(panels.alerts.empty());
  expectImportedExample(onlyDocument());
  onlyDocument()->close();
  openFilesNamedIn({example()});

  // Each open is remembered once, for Open Recent.
  EXPECT_EQ(documents().recentDocumentFileNames(),
            (std::vector<std::string>{example(), example("score")}));
  window->openRecentMenu()->aboutToShow();
  EXPECT_EQ(window->openRecentMenu()->actions().front()->text(), "minuet-in-g.mid");
}

// The names of the predicates a browser column shows, each cell showing its name.
std::vector<std::string> namesInColumn(ns::Browser& browser, int column) {
  std::vector<std::string> names;
  for (int row = 0; row < browser.numberOfRowsInColumn(column); ++row) {
    ns::BrowserCell* cell = browser.loadedCellAtRowColumn(row, column);
    auto* p = cell ? ns::as<GenericPredicate>(cell->representedObject()) : nullptr;
    names.push_back(p && p->name() ? p->name()->str() : "");
    EXPECT_NE(cell->stringValue().find(names.back()), std::string::npos) << cell->stringValue();
  }
  return names;
}

TEST_F(ProgramWindowTest, TheExampleShowsItsScoreInThePredicateWindow) {
  PredicateManager* manager = openedExampleWindow();
  ASSERT_TRUE(manager);
  VudeDocument* doc = onlyDocument();
  ASSERT_TRUE(manager->window()->isVisible());
  EXPECT_EQ(manager->window()->title(), doc->displayName());
  EXPECT_TRUE(manager->window()->widget()->isWindowModified());

  // The score is selected; right of it its info, the conductor's part (the
  // title, key and metre) and one part per hand.
  ns::Object* score = doc->scorePredicate()->getValueAt(0);
  EXPECT_EQ(manager->selected(), score);
  ns::Browser& browser = *manager->browser();
  const int scoreColumn = browser.selectedColumn();
  ASSERT_GE(scoreColumn, 1);
  EXPECT_EQ(browser.selectedCell()->representedObject(), score);
  const int parts = scoreColumn + 1;
  ASSERT_EQ(namesInColumn(browser, parts),
            (std::vector<std::string>{"Score Info", "Part 1", "Part 2", "Part 3"}));
  // The window asks room for three columns, and at that size (the test's
  // screen is smaller than a person's) it shows the list of scores, the
  // score and its parts side by side once the view has scrolled there.
  QWidget* shown = manager->window()->widget();
  shown->resize(shown->sizeHint());
  QColumnView* view = browser.columnView();
  auto visibleRows = [view] {
    std::vector<int> rows;
    for (auto* column : view->viewport()->findChildren<QAbstractItemView*>())
      if (column->isVisible() && view->viewport()->rect().contains(column->geometry()))
        rows.push_back(column->model()->rowCount(column->rootIndex()));
    return rows;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return visibleRows().size() == 3; }, 5000));
  const std::vector<int> rows = visibleRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), 4), rows.end());

  // A note of the right hand shows its values.
  browser.userSelectsRowInColumn(2, parts);
  const std::vector<std::string> events = namesInColumn(browser, parts + 1);
  const auto note = std::find(events.begin(), events.end(), "Note");
  ASSERT_NE(note, events.end());
  browser.userSelectsRowInColumn(static_cast<int>(note - events.begin()), parts + 1);
  const std::vector<std::string> values = namesInColumn(browser, parts + 2);
  ASSERT_GE(values.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(values.begin(), values.begin() + 5),
            (std::vector<std::string>{"E", "H", "L", "D", "C"}));

  // A predicate stored beside the scores leaves the note shown.
  ns::Object* shownNote = browser.selectedCell()->representedObject();
  doc->setPredicateForKey(ns::make<CompoundPredicate>().get(), "Beside");
  EXPECT_EQ(browser.selectedCell()->representedObject(), shownNote);
  EXPECT_EQ(manager->selected(), shownNote);

  // The inspector shows the note and names the document it belongs to.
  window->action("Tools", "Inspector")->trigger();
  browser.userSelectsRowInColumn(0, parts + 2);
  auto* inspector = ns::as<ObjectInspectorDriver>(distributor->globalInspector());
  ASSERT_TRUE(inspector);
  EXPECT_EQ(inspector->inspectorPanel()->title(), "Inspector \u2014 " + doc->displayName());

  // Saved, the title loses its edited mark.
  panels.saveAnswers.push_back(folder / "minuet.prediBase");
  window->action("File", "Save")->trigger();
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_EQ(manager->window()->title(), "minuet.prediBase");
  EXPECT_FALSE(manager->window()->widget()->isWindowModified());
}

TEST_F(ProgramWindowTest, AClickInTheBrowserKeepsTheKeyboardThere) {
  PredicateManager* manager = openedExampleWindow();
  ASSERT_TRUE(manager);
  QWidget* shown = manager->window()->widget();
  shown->activateWindow();
  QApplication::processEvents();
  // A click on "Scores" makes the browser show its columns afresh; the
  // keyboard stays with it, so Right goes on to the score.
  ns::Browser& browser = *manager->browser();
  QColumnView* columns = browser.columnView();
  QAbstractItemView* first = nullptr;
  for (auto* view : columns->findChildren<QAbstractItemView*>())
    if (view->model() && !view->rootIndex().isValid()) first = view;
  ASSERT_TRUE(first);
  QTest::mouseClick(first->viewport(), Qt::LeftButton, {},
                    first->visualRect(first->model()->index(0, 0)).center());
  QTest::qWait(20);
  ASSERT_EQ(browser.selectedColumn(), 0);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  // The column that shows the selected row, made anew.
  auto* keyed = qobject_cast<QAbstractItemView*>(focus);
  ASSERT_TRUE(keyed && keyed != columns && columns->isAncestorOf(keyed))
      << focus->metaObject()->className();
  EXPECT_FALSE(keyed->rootIndex().isValid());
  QTest::keyClick(focus, Qt::Key_Right);
  QTest::qWait(20);
  EXPECT_EQ(browser.selectedColumn(), 1);
}

TEST_F(ProgramWindowTest, TheProgramsKeysWorkInADocumentsWindow) {
  window->show();
  PredicateManager* manager = openedExampleWindow();
  ASSERT_TRUE(manager);
  QWidget* shown = manager->window()->widget();
  shown->activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), shown);
  QTest::keyClick(shown, Qt::Key_I, Qt::ControlModifier);
  auto* inspector = ns::as<ObjectInspectorDriver>(distributor->globalInspector());
  ASSERT_TRUE(inspector && inspector->inspectorPanel());
  EXPECT_TRUE(inspector->inspectorPanel()->widget()->isVisible());
  // The window's own Close keeps its key.
  QTest::keyClick(shown, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(panels.alerts.empty());
}

TEST_F(ProgramWindowTest, AFileThatCannotBeOpenedGivesOneAlertWithTheReason) {
  folder.write("broken.mid", std::string("MThd\0\0\0\6\0\1\0\2\1\xe0MTrk\0\0\1\0", 22));
  folder.write("broken.nxPrediBase", "not an archive");
  folder.write("broken.score", "part p;\nBEGIN;\nt 2;\nt 1;\n");
  std::filesystem::create_directory(folder / "folder.mid");
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"broken.mid", "byte offset"},
      {"broken.nxPrediBase", "byte offset"},
      {"missing.mid", std::strerror(ENOENT)},
      {"folder.mid", std::strerror(EISDIR)},
      {"notes.txt", "its kind is not known by its name"},
      {"broken.score", "the time goes back, from 2 to 1 at line 4, column 3 (byte offset 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    panels.alerts.clear();
    openFilesNamedIn({folder / c.name});
    ASSERT_EQ(panels.alerts.size(), 1u);
    const std::string& message = panels.alerts[0].message;
    EXPECT_NE(message.find(std::string(c.name) + "\" could not be opened: "), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find("Exception"), std::string::npos) << message;
    EXPECT_TRUE(documents().documents().empty());
  }
  // The open panel's choice is told the same way.
  panels.alerts.clear();
  panels.openAnswers.push_back(folder / "folder.mid");
  window->action("File", "Open...")->trigger();
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_NE(panels.alerts[0].message.find(std::strerror(EISDIR)), std::string::npos);
  EXPECT_TRUE(QApplication::topLevelWidgets().size() >= 1);  // the main window only
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_TRUE(w == window.get() || !w->isVisible()) << w->windowTitle().toStdString();
}

TEST_F(ProgramWindowTest, AboutShowsTheCoordinatorsInfoPanel) {
  window->action("Help", "About")->trigger();
  QWidget* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "About Ombrino") shown = w;
  ASSERT_TRUE(shown);
}

// Every shortcut a window's menus, menus of submenus and pop-ups hold, by
// the title of the item that holds it; each menu filled as when it opens.
void collectShortcuts(QMenu& menu, std::multimap<QString, QString>& found) {
  emit menu.aboutToShow();
  for (QAction* a : menu.actions()) {
    if (!a->shortcut().isEmpty()) found.emplace(a->shortcut().toString(), a->text());
    if (a->menu()) collectShortcuts(*a->menu(), found);
  }
}

std::multimap<QString, QString> shortcutsOf(QWidget& window) {
  std::multimap<QString, QString> found;
  for (auto* bar : window.findChildren<QMenuBar*>())
    for (QAction* a : bar->actions())
      if (a->menu()) collectShortcuts(*a->menu(), found);
  for (auto* button : window.findChildren<QToolButton*>())
    // A menu bar's own button shows what does not fit of the bar.
    if (button->menu() && !qobject_cast<QMenuBar*>(button->parent()))
      collectShortcuts(*button->menu(), found);
  for (auto* box : window.findChildren<QComboBox*>())
    for (QAction* a : box->actions())
      if (!a->shortcut().isEmpty()) found.emplace(a->shortcut().toString(), box->currentText());
  return found;
}

TEST_F(ProgramWindowTest, NoWindowHoldsAShortcutTwiceAndUpperCaseMeansShift) {
  ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
  auto restore = ns::scopeExit([] { ns::Bundle::setMainBundle(nullptr); });
  window->show();
  openFilesNamedIn({example()});
  VudeDocument* doc = onlyDocument();
  ASSERT_TRUE(doc);
  // Two drivers of one plug-in bring the same menu twice.
  auto* coordinator = ns::as<Distributor>(doc->distributor());
  coordinator->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
  coordinator->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
  for (const char* tool : {"Inspector", "Predicate Finder", "Form Manager", "Script Console"}) {
    ASSERT_TRUE(window->action("Tools", tool)) << tool;
    window->action("Tools", tool)->trigger();
  }
  QApplication::processEvents();
  EXPECT_TRUE(panels.alerts.empty());

  // The main window's keys that work in every window.
  std::set<QString> everywhere;
  for (QAction* top : window->menuBar()->actions())
    if (top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->shortcutContext() == Qt::ApplicationShortcut)
          everywhere.insert(a->shortcut().toString());
  EXPECT_EQ(everywhere.size(), 5u);
  int windowsWithSave = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    SCOPED_TRACE(w->windowTitle().toStdString());
    const std::multimap<QString, QString> found = shortcutsOf(*w);
    if (w != window.get()) {
      for (const auto& [key, title] : found)
        EXPECT_FALSE(everywhere.count(key)) << key.toStdString() << " on " << title.toStdString();
    }
    for (auto it = found.begin(); it != found.end(); it = found.upper_bound(it->first))
      EXPECT_EQ(found.count(it->first), 1u)
          << it->first.toStdString() << " on " << it->second.toStdString();
    auto holder = [&](const char* key) {
      auto it = found.find(QKeySequence(key).toString());
      return it == found.end() ? QString() : it->second;
    };
    if (holder("Ctrl+S") == "Save") {
      ++windowsWithSave;
      EXPECT_EQ(holder("Ctrl+Shift+S"), "Save As...");
    }
  }
  // The main window, the predicate window and the form manager.
  EXPECT_EQ(windowsWithSave, 3);
  // A plug-in's Help, which has nothing to show, is greyed out.
  auto* driver = ns::as<OmbretteDriver>(coordinator->toolForKey("Tonvel_1"));
  ASSERT_TRUE(driver);
  ns::MenuItem* help = driver->ombretteMenu()->itemWithTitle("Help");
  ASSERT_TRUE(help);
  EXPECT_FALSE(ns::validateMenuItem(*help));
}

TEST(KeyEquivalent, UpperCaseLettersAddShift) {
  const std::pair<const char*, const char*> cases[] = {{"s", "Ctrl+S"},       {"S", "Ctrl+Shift+S"},
                                                       {"R", "Ctrl+Shift+R"}, {"1", "Ctrl+1"},
                                                       {".", "Ctrl+."},       {"", ""}};
  for (auto [key, shortcut] : cases)
    EXPECT_EQ(ns::shortcutOfKeyEquivalent(key), QKeySequence(shortcut)) << key;
}

}  // namespace
