/*
 * Builds the menu bar and turns its commands into action messages for the shared document
 * controller, the current document, the preferences or the coordinator. Targets that live as long
 * as the program are captured by reference, the coordinator and preferences by counted reference,
 * and the current document is looked up anew at each command. The coordinator must be awake before
 * the window is built, as one menu comes from it; the functions at the end do that waking and open
 * the files named at launch.
 */
#include "Application/ProgramWindow.h"

#include <QMenuBar>
#include <filesystem>

#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Frameworks/Ombrino/Preferences.h"
#include "Frameworks/TQAppKit/TQSubDocumentController.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ScriptingViews/ScriptInterpreterView.h"

namespace {

// With no document open the command does nothing.
void sendToCurrentDocument(const char* action) {
  if (ns::Document* d = ns::DocumentController::shared().currentDocument())
    ns::sendAction(d, action, nullptr);
}

// The coordinator's script console, made when first asked for: a window
// with the interpreter's view, whose scripts know the coordinator as
// "distributor".
void makeScriptConsoleIfNecessary(Distributor& distributor) {
  if (distributor.interpreterWindow()) return;
  auto view = ns::make<ns::script::ScriptInterpreterView>();
  view->interpreter()->setObjectForIdentifier(&distributor, "distributor");
  auto window = ns::make<ns::Window>(false);
  window->setTitle("Script Console");
  window->setContentView(view->widget());
  window->widget()->resize(640, 420);
  distributor.setOutlet("interpreterView", view.get());
  distributor.setOutlet("interpreterWindow", window.get());
}

// A command whose key no other window holds keeps it in every window of
// the program. The others work where the menu bar is (a document's window
// has its own Save and Close, the form manager its New and Find): Qt takes
// a key held twice for neither.
void everywhere(QAction* action) { action->setShortcutContext(Qt::ApplicationShortcut); }

}  // namespace

ProgramWindow::ProgramWindow(Distributor& distributor, Preferences& preferences,
                             std::function<void()> quit) {
  ns::DocumentController& documents = ns::DocumentController::shared();
  auto* file = menuBar()->addMenu("File");
  // The name documents refers to the shared controller, not to a local object, so the closures may
  // hold it by reference after the constructor returns.
  file->addAction("New", QKeySequence(Qt::CTRL | Qt::Key_N),
                  [&documents] { ns::sendAction(&documents, "newDocument:", nullptr); });
  everywhere(file->addAction("Open...", QKeySequence(Qt::CTRL | Qt::Key_O), [&documents] {
    ns::sendAction(&documents, "openDocument:", nullptr);
  }));
  openRecent_ = file->addMenu("Open Recent");
  connect(openRecent_, &QMenu::aboutToShow, this, [this] { fillOpenRecent(); });
  // Filled now so that the menu has its entries before it is first opened; aboutToShow rebuilds it
  // at each opening, which picks up files opened since.
  fillOpenRecent();
  file->addSeparator();
  file->addAction("Save", QKeySequence(Qt::CTRL | Qt::Key_S),
                  [] { sendToCurrentDocument("saveDocument:"); });
  file->addAction("Save As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                  [] { sendToCurrentDocument("saveDocumentAs:"); });
  file->addAction("Revert to Saved", [] { sendToCurrentDocument("revertDocumentToSaved:"); });
  file->addAction("Close", QKeySequence(Qt::CTRL | Qt::Key_W),
                  [] { sendToCurrentDocument("performClose:"); });
  file->addSeparator();
  ns::Ref<Preferences> prefs(&preferences);
  file->addAction("Preferences...",
                  [prefs] { ns::sendAction(prefs.get(), "showPrefsPanel:", nullptr); });
  everywhere(file->addAction("Quit", QKeySequence(Qt::CTRL | Qt::Key_Q),
                             [&documents, quit = std::move(quit)] {
                               // A false answer from the review leaves the program running, and
                               // quit is not called.
                               if (documents.reviewUnsavedDocumentsAndClose()) quit();
                             }));

  // A menu bar does not take ownership of a menu handed to it, so the window is passed along as
  // its parent. Without a cell the menu is left out and the rest still built.
  if (ns::MenuItem* ombrettes = distributor.ombrettesMenuCell())  // made when it awakes
    menuBar()->addMenu(new ns::QtMenu(ombrettes->submenu(), this));
  ns::Ref<Distributor> coordinator(&distributor);
  auto* tools = menuBar()->addMenu("Tools");
  // The last member of each row says whether the key works in every window. The actions are string
  // literals, so the closures can keep the bare pointers.
  for (auto [title, key, action, anywhere] :
       {std::tuple{"Inspector", Qt::CTRL | Qt::Key_I, "showInspector:", true},
        {"Predicate Finder", Qt::CTRL | Qt::Key_F, "showPredicateFinder:", false},
        {"Form Manager", Qt::CTRL | Qt::SHIFT | Qt::Key_F, "showFormBrowser:", true},
        {"Script Console", Qt::CTRL | Qt::SHIFT | Qt::Key_L, "showInterpreterWindow:", true}}) {
    QAction* item = tools->addAction(title, QKeySequence(key), [coordinator, action = action] {
      // The console is made before the message that shows it is sent, and not until its command is
      // first chosen. The comparison is by text, as comparing the two pointers would not be
      // reliable.
      if (std::string_view(action) == "showInterpreterWindow:")
        ns::runAction([&] { makeScriptConsoleIfNecessary(*coordinator); });
      ns::sendAction(coordinator.get(), action, nullptr);
    });
    if (anywhere) everywhere(item);
  }
  TQSubDocumentController& subDocuments = TQSubDocumentController::sharedDocumentController();
  auto addTool = ns::MenuItem::with("Add Tool to Doc");
  // The cell is handed over and the tools menu updated before the cell's submenu is read for the
  // menu bar.
  subDocuments.setAddSubToolsMenuCell(addTool);
  subDocuments.updateToolsMenu();
  menuBar()->addMenu(new ns::QtMenu(addTool->submenu(), this));

  auto* help = menuBar()->addMenu("Help");
  help->addAction("About",
                  [coordinator] { ns::sendAction(coordinator.get(), "showInfoPanel:", nullptr); });
  setWindowTitle("Ombrino");
  // The window holds the menus only: it is as large as its menu bar.
  resize(menuBar()->sizeHint());
}

// Titles must match exactly, dots included: "Open" does not find "Open...". The search goes one
// level deep, so "Open Recent" is found under "File" but the files listed inside it are not. Of
// equal titles the first wins.
QAction* ProgramWindow::action(const QString& menu, const QString& title) const {
  for (QAction* top : menuBar()->actions())
    if (top->menu() && top->text() == menu)
      for (QAction* a : top->menu()->actions())
        if (a->text() == title) return a;
  return nullptr;
}

void ProgramWindow::fillOpenRecent() {
  openRecent_->clear();
  ns::DocumentController& documents = ns::DocumentController::shared();
  for (const std::string& path : documents.recentDocumentFileNames()) {
    // Only the last part of the path is shown, so files of the same name in different folders look
    // alike here; the closure below keeps its own copy of the full path, which tells them apart.
    const QString name = QString::fromStdString(std::filesystem::path(path).filename().string());
    openRecent_->addAction(name, [path] {
      ns::runAction(
          [&] { ns::DocumentController::shared().openDocumentWithContentsOfFile(path, true); });
    });
  }
  openRecent_->addSeparator();
  openRecent_->addAction(
      "Clear Menu", [&documents] { ns::sendAction(&documents, "clearRecentDocuments:", nullptr); });
}

// The order matters: the panel is made before the preferences awake, and the coordinator is given
// the preferences before it awakes itself, so neither wakes without what it was to be given. Call
// this before making a ProgramWindow.
void awakeProgramCoordinator(Distributor& distributor, OmbrinoPreferences& preferences) {
  ns::Application::shared().setDelegate(&distributor);
  preferences.makePanel();
  preferences.awakeFromNib();
  distributor.setPreferences(&preferences);
  distributor.awakeFromNib();
}

void openFilesNamedIn(const std::vector<std::string>& arguments) {
  for (const std::string& path : ns::UserDefaults::argumentsOutsidePairs(arguments)) {
    std::error_code ec;
    // The form with an error code does not throw when the working folder cannot be had; the path
    // is then passed on as it was typed. Otherwise it is made absolute and tidied as text alone:
    // "../b/x" from /home/a becomes /home/b/x, without following symbolic links.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    ns::runAction([&] {
      ns::DocumentController::shared().openDocumentWithContentsOfFile(
          ec ? path : absolute.lexically_normal().string(), true);
    });
  }
}
