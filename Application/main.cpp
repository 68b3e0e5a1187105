// The program: a Qt application whose delegate is the application-wide
// coordinator, with the program's main window and menus, opening the files
// named on the command line. Help, version and a missing display are
// settled before any window, and a display that cannot be opened ends the
// start with one line.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Application/LaunchCheck.h"
#include "Application/PatchBundle.h"
#include "Application/PlatformStartGuard.h"
#include "Application/ProgramWindow.h"
#include "Application/SettingsNote.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Frameworks/TQAppKit/TQSubDocumentController.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/QtApplication.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/MusicNotation/MusicScore.h"

int main(int argc, char** argv) {
  if (auto check =
          LaunchCheck::beforeStart(argc, argv, [](const char* k) { return std::getenv(k); })) {
    std::fputs(check->text.c_str(), check->toStandardError ? stderr : stdout);
    return check->status;
  }
  // A failed read says why through the document's alert instead.
  ns::MusicScore::setErrorPrinting(false);
  NSDocumentControllerPatchFor2571388InstallIfNecessary();
  auto starting = std::make_unique<PlatformStartGuard>(argc > 0 ? argv[0] : "OmbrinoApp");
  ns::QtApplication app(argc, argv);
  starting.reset();
  QApplication::setApplicationName("Ombrino");
  alertUnreadableSettings();
  loadPatchBundle();

  auto distributor = ns::make<Distributor>();
  auto preferences = ns::make<OmbrinoPreferences>();
  awakeProgramCoordinator(*distributor, *preferences);

  ProgramWindow window(*distributor, *preferences, [&app] { app.quit(); });
  window.show();
  std::vector<std::string> arguments;
  for (const QString& a : QCoreApplication::arguments().mid(1))
    arguments.push_back(a.toStdString());
  openFilesNamedIn(arguments);
  int status = app.exec();
  ns::UserDefaults::standardUserDefaults()->synchronize();  // the recent files, among others
  ns::Application::shared().setDelegate(nullptr);
  return status;
}
