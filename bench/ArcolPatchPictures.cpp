// Draws the picture of the motif-analysis patch plug-in for the
// documentation from its own window, offscreen: the score opened as a MIDI
// document, the plug-in loaded from the stage as the program's built-in,
// its search filling melody table 1, the onsets scaled by 2, the inversions
// chosen and everything calculated; then the window's "Evaluation" tab
// written as a PNG file.
//
//   arcolpatch_pictures score.mid window.png

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <cstdio>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"
#include "bench/PlugInPicture.h"
#include "bench/StagedRun.h"

namespace {

PlugInPicture picture("arcolpatch_pictures");

void click(ns::Object* cell) {
  auto* c = ns::as<ns::Cell>(cell);
  auto* button = c ? qobject_cast<QAbstractButton*>(c->control()) : nullptr;
  if (!button) picture.fail("a button of the window is missing");
  button->click();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s score.mid window.png\n", argv[0]);
    return 2;
  }
  StagedRun run(argc, argv);

  // The search, as the document's post-load step 1.
  OmbretteDriver* driver = &picture.open(argv[1], "ArcolPatch", 1);

  const ns::Ref<ns::Object> held = driver->perform("windowController")->perform("outlets");
  auto* window = ns::as<ns::Dictionary>(held.get());
  ns::as<ns::Cell>(window->objectForKey("eScalingTextField1"))->setStringValue("2");
  ns::Object* selector = window->objectForKey("motifTransformationSelector");
  auto* presets = ns::as<ns::PopUpButton>(selector->perform("symmetrieMenu").get());
  for (std::size_t i = 0; i < presets->numberOfItems(); ++i)
    if (presets->itemAtIndex(i)->tag() == 1) presets->choose(i);
  auto* cells = ns::as<ns::Matrix>(selector->perform("buttonMatrix").get());
  click(cells->cellWithTag(0));
  click(cells->cellWithTag(1));
  click(window->objectForKey("calculateButton"));
  if (!driver->weight()) picture.fail("the calculation made no weight");

  driver->showWindow(nullptr);
  driver->myWindow()->widget()->resize(driver->myWindow()->widget()->sizeHint());
  QApplication::processEvents();
  picture.save(driver->myWindow()->widget()->grab().toImage(), argv[2]);
  picture.close();

  return 0;
}
