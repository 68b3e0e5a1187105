// The program: a Qt application whose delegate is the application-wide
// coordinator, with the "Ombrettes" menu in the main window's menu bar.
// Help, version and a missing display are settled before any window.
#include <QMainWindow>
#include <QMenuBar>
#include <cstdio>
#include <cstdlib>

#include "Application/LaunchCheck.h"
#include "Application/PatchBundle.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Frameworks/TQAppKit/TQSubDocumentController.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/QtApplication.h"
#include "Platform/AppKit/QtMenu.h"

namespace {

// The File menu's commands reach the current document, if any.
void sendToCurrentDocument(const char* action) {
  if (ns::Document* d = ns::DocumentController::shared().currentDocument())
    ns::sendAction(d, action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto check =
          LaunchCheck::beforeStart(argc, argv, [](const char* k) { return std::getenv(k); })) {
    std::fputs(check->text.c_str(), check->toStandardError ? stderr : stdout);
    return check->status;
  }
  NSDocumentControllerPatchFor2571388InstallIfNecessary();
  ns::QtApplication app(argc, argv);
  QApplication::setApplicationName("Ombrino");
  loadPatchBundle();

  auto distributor = ns::make<Distributor>();
  ns::Application::shared().setDelegate(distributor);
  auto preferences = ns::make<OmbrinoPreferences>();
  preferences->makePanel();
  preferences->awakeFromNib();
  distributor->setPreferences(preferences);
  distributor->awakeFromNib();

  QMainWindow window;
  window.setWindowTitle("Ombrino");
  auto* file = window.menuBar()->addMenu("File");
  ns::DocumentController& documents = ns::DocumentController::shared();
  file->addAction("New", QKeySequence::New,
                  [&] { ns::sendAction(&documents, "newDocument:", nullptr); });
  file->addAction("Open...", QKeySequence::Open,
                  [&] { ns::sendAction(&documents, "openDocument:", nullptr); });
  file->addAction("Save", QKeySequence::Save, [] { sendToCurrentDocument("saveDocument:"); });
  file->addAction("Save As...", QKeySequence::SaveAs,
                  [] { sendToCurrentDocument("saveDocumentAs:"); });
  file->addAction("Revert to Saved", [] { sendToCurrentDocument("revertDocumentToSaved:"); });
  file->addAction("Close", QKeySequence::Close, [] { sendToCurrentDocument("performClose:"); });
  file->addSeparator();
  file->addAction("Preferences...",
                  [&] { ns::sendAction(preferences.get(), "showPrefsPanel:", nullptr); });
  file->addAction("Quit", QKeySequence::Quit, [&] {
    if (documents.reviewUnsavedDocumentsAndClose()) app.quit();
  });
  window.menuBar()->addMenu(new ns::QtMenu(distributor->ombrettesMenuCell()->submenu(), &window));
  auto* tools = window.menuBar()->addMenu("Tools");
  tools->addAction("Inspector",
                   [&] { ns::sendAction(distributor.get(), "showInspector:", nullptr); });
  TQSubDocumentController& subDocuments = TQSubDocumentController::sharedDocumentController();
  auto addTool = ns::MenuItem::with("Add Tool to Doc");
  subDocuments.setAddSubToolsMenuCell(addTool);
  subDocuments.updateToolsMenu();
  window.menuBar()->addMenu(new ns::QtMenu(addTool->submenu(), &window));
  window.resize(900, 600);
  window.show();
  int status = app.exec();
  ns::Application::shared().setDelegate(nullptr);
  return status;
}
