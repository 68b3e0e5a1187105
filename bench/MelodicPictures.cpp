// Draws the pictures of the melodic plug-in for the documentation from its
// own widgets, offscreen: the score opened as a MIDI document, the plug-in
// loaded from the stage as the program's built-in, searched by its first
// step, its motifs made and weighed and its weight calculated with the
// settings of the README's command, then its weight view and, through its
// browser, the heaviest motif of three notes in its motif view, written as
// two PNG files.
//
//   melodic_pictures score.mid weight.png motif.png

#include <QApplication>
#include <QImage>
#include <QLineEdit>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/WeightViews/WeightyView.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/Browser.h"
#include "bench/PlotControlSettings.h"
#include "bench/PlugInPicture.h"
#include "bench/StagedRun.h"

namespace {

PlugInPicture picture("melodic_pictures");

WeightyView& viewOf(OmbretteDriver& driver, const char* operation) {
  auto* view = ns::as<WeightyView>(driver.perform(operation).get());
  if (!view || !view->widget()) picture.fail(std::string("the plug-in has no ") + operation);
  return *view;
}

// Selects, in the browser, the motif of layer k whose weight field reads
// the most, and answers its row.
int selectHeaviestMotif(OmbretteDriver& driver, int k, QWidget& motifPanel) {
  auto* browser = ns::as<ns::Browser>(driver.perform("browser").get());
  if (!browser) picture.fail("the plug-in has no browser");
  browser->loadColumnZero();
  browser->userSelectsRowInColumn(0, 0);
  browser->userSelectsRowInColumn(k, 1);
  auto* weight = motifPanel.findChild<QLineEdit*>("weight");
  if (!weight) picture.fail("the motif panel has no weight field");
  int best = -1;
  double most = -1;
  for (int i = 0; i < browser->numberOfRowsInColumn(2); ++i) {
    browser->userSelectsRowInColumn(i, 2);
    if (weight->text().toDouble() > most) {
      most = weight->text().toDouble();
      best = i;
    }
  }
  if (best < 0) picture.fail("the layer has no motif");
  browser->userSelectsRowInColumn(best, 2);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s score.mid weight.png motif.png\n", argv[0]);
    return 2;
  }
  StagedRun run(argc, argv);

  OmbretteDriver& driver = picture.open(argv[1], "Arcol", 1);
  driver.perform("setNeighbourhood:span:cardinality:group:paradigm:",
                 {ns::Number::withDouble(0.5), ns::Number::withDouble(2), ns::Number::withInt(3),
                  ns::Number::withInt(4), ns::Number::withInt(3)});
  for (const char* step : {"doMakeAllMotifs:", "doCalculateMotifWeights:", "doCalculateWeight:"})
    driver.perform(step, {ns::Ref<ns::Object>()});

  picture.panelContent(driver, "Weight View", {800, 260});
  WeightyView& weights = viewOf(driver, "weightView");
  if (!setPlotControls(weights, "0.5", "4", false, -1))
    picture.fail("the weight view lacks its graphic controls");
  picture.save(PlugInPicture::plot(*weights.widget()), argv[2]);

  QWidget* panel = picture.panelContent(driver, "Melodic Motifs", {420, 420});
  WeightyView& motif = viewOf(driver, "motifView");
  if (!setPlotControls(motif, "2", "5", false, -1))
    picture.fail("the motif view lacks its graphic controls");
  // The motif's three notes within the span of 2 beats, over the pitches of
  // the melody (C3 to E6).
  for (auto [name, value] :
       {std::pair{"drawnSpan", "2.2"}, {"pitchSpan", "40"}, {"pitchLow", "48"}})
    if (auto* f = panel->findChild<QLineEdit*>(name)) {
      f->setText(value);
      emit f->editingFinished();
    }
  selectHeaviestMotif(driver, 3, *panel);
  picture.save(PlugInPicture::plot(*motif.widget()), argv[3]);

  picture.close();
  return 0;
}
