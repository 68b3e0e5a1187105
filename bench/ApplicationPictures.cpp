// Draws the pictures of the program for the documentation from its own
// windows, offscreen: the example opened from the command line with the
// harmonic plug-in's post-load entry, as the README's second command starts
// it; the predicate window the example opens in, and the plug-in's window
// once its calculation has ended, each at the size a screen of 1600x1000
// gives it, written as two PNG files.
//
//   application_pictures score.mid example.png harmonic.png

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Application/ProgramWindow.h"
#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Frameworks/Predicates/PredicateManager.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "bench/StagedRun.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "application_pictures: %s\n", message.c_str());
  std::exit(1);
}

void waitFor(const std::function<bool()>& done, const char* what) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 120000) QApplication::processEvents();
  if (!done()) fail(std::string("gave up waiting for ") + what);
}

// The window at the size it takes on the screen: its size hint, up to two
// thirds of the screen; the view settles before it is drawn.
void save(QWidget& window, const char* path) {
  const QSize screen(1600, 1000);
  window.resize(window.sizeHint().boundedTo(screen * 2 / 3).expandedTo(window.minimumSizeHint()));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 600) QApplication::processEvents();  // the browser scrolls there
  if (!window.grab().save(path, "PNG")) fail(std::string("could not write ") + path);
}

// Opens the score as the command line does, with these arguments, and
// answers its document.
VudeDocument& open(const char* score, std::vector<std::string> arguments) {
  ns::UserDefaults::setProcessArguments(arguments);
  ns::UserDefaults::resetStandardUserDefaults();
  arguments.push_back(score);
  openFilesNamedIn(arguments);
  ns::DocumentController& documents = ns::DocumentController::shared();
  if (documents.documents().empty()) fail(std::string("could not open ") + score);
  return *ns::as<VudeDocument>(documents.documents().back().get());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s score.mid example.png harmonic.png\n", argv[0]);
    return 2;
  }
  StagedRun run(argc, argv);

  auto distributor = ns::make<Distributor>();
  auto preferences = ns::make<OmbrinoPreferences>();
  awakeProgramCoordinator(*distributor, *preferences);
  {
    ProgramWindow window(*distributor, *preferences, [] {});
    window.show();

    // The README's first command: the example's predicate window.
    VudeDocument& example = open(argv[1], {});
    PredicateManager* manager = nullptr;
    for (const auto& c : example.windowControllers())
      if (auto* m = ns::as<PredicateManager>(c.get())) manager = m;
    if (!manager) fail("the example opened in no predicate window");
    save(*manager->window()->widget(), argv[2]);
    example.close();

    // The second: the harmonic plug-in through its calculation.
    VudeDocument& harmonic =
        open(argv[1], {"-VudeDocument/ombretteLoadActions", "{ Tonvel.ombrette = 2; }"});
    auto* coordinator = ns::as<Distributor>(harmonic.distributor());
    OmbretteDriver* driver = nullptr;
    waitFor(
        [&] {
          driver = ns::as<OmbretteDriver>(coordinator->toolForKey("Tonvel_1"));
          return driver && driver->weight() && !driver->isRunningSteps() &&
                 std::string(driver->weight()->nameString()) == "New Weight 2";
        },
        "the harmonic plug-in's post-load steps");
    save(*driver->myWindow()->widget(), argv[3]);
    harmonic.close();
  }
  ns::Application::shared().setDelegate(nullptr);
  return 0;
}
