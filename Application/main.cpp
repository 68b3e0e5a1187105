// The program: a Qt application whose delegate is the application-wide
// coordinator, with the "Ombrettes" menu in the main window's menu bar.
#include <QMainWindow>
#include <QMenuBar>

#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/QtApplication.h"
#include "Platform/AppKit/QtMenu.h"

int main(int argc, char** argv) {
  ns::QtApplication app(argc, argv);
  QApplication::setApplicationName("Ombrino");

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
  file->addAction("Preferences...",
                  [&] { ns::sendAction(preferences.get(), "showPrefsPanel:", nullptr); });
  file->addAction("Quit", QKeySequence::Quit, &app, &QApplication::quit);
  window.menuBar()->addMenu(new ns::QtMenu(distributor->ombrettesMenuCell()->submenu(), &window));
  auto* tools = window.menuBar()->addMenu("Tools");
  tools->addAction("Inspector",
                   [&] { ns::sendAction(distributor.get(), "showInspector:", nullptr); });
  window.resize(900, 600);
  window.show();
  int status = app.exec();
  ns::Application::shared().setDelegate(nullptr);
  return status;
}
