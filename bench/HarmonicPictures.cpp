// Draws the pictures of the harmonic plug-in for the documentation from its
// own widgets, offscreen: the score opened as a MIDI document, the plug-in
// loaded from the stage as the program's built-in and run through its
// calculation, then its Riemann graph (in bands of chords, stacked) and its
// weight view (the weight over onset and pitch, then the chord weight)
// written as two PNG files.
//
//   harmonic_pictures score.mid graph.png weight.png

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "bench/PlotControlSettings.h"
#include "bench/PlugInPicture.h"
#include "bench/StagedRun.h"

namespace {

constexpr int maxChordsPerBand = 40;
constexpr int plotWidth = 800, plotHeight = 220;

PlugInPicture picture("harmonic_pictures");

// The graph shown a band of columns at a time, each band at the size of its
// cells, the bands one below the other.
QImage riemannGraph(QTableWidget& graph) {
  std::vector<QImage> bands;
  const int columns = graph.columnCount();
  const int bandCount = (columns + maxChordsPerBand - 1) / maxChordsPerBand;
  const int perBand = (columns + bandCount - 1) / bandCount;
  graph.clearFocus();  // no focus frame on the current cell
  for (int first = 0; first < columns; first += perBand) {
    const int end = std::min(columns, first + perBand);
    int width = graph.verticalHeader()->sizeHint().width() + 2 * graph.frameWidth();
    for (int c = 0; c < columns; ++c) {
      graph.setColumnHidden(c, c < first || c >= end);
      if (c >= first && c < end) width += graph.columnWidth(c);
    }
    int height = graph.horizontalHeader()->sizeHint().height() + 2 * graph.frameWidth();
    for (int r = 0; r < graph.rowCount(); ++r) height += graph.rowHeight(r);
    graph.resize(width, height);
    QApplication::processEvents();
    bands.push_back(graph.grab().toImage());
  }
  int width = 0, height = 0;
  for (const QImage& band : bands) {
    width = std::max(width, band.width());
    height += band.height() + 8;
  }
  QImage picture(width, std::max(height - 8, 1), QImage::Format_RGB32);
  picture.fill(Qt::lightGray);
  QPainter p(&picture);
  int y = 0;
  for (const QImage& band : bands) {
    p.drawImage(0, y, band);
    y += band.height() + 8;
  }
  return picture;
}

QAbstractButton* chordWeightSwitch() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text() == "Show chord weight")
      return b;
  picture.fail("the plug-in has no chord-weight switch");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s score.mid graph.png weight.png\n", argv[0]);
    return 2;
  }
  StagedRun run(argc, argv);

  // The search and the whole calculation, as the document's post-load step 2.
  OmbretteDriver* driver = &picture.open(argv[1], "Tonvel", 2);

  auto* graph =
      picture.panelContent(*driver, "Riemann Graph", {640, 480})->findChild<QTableWidget*>();
  if (!graph || graph->columnCount() == 0) picture.fail("the Riemann graph is empty");
  picture.save(riemannGraph(*graph), argv[2]);

  // The plug-in's weight view, set through its "Graphic Preferences": the
  // weight a circle per note shaded by its value, the chord weight a curve.
  picture.panelContent(*driver, "Weight View", {plotWidth, plotHeight});
  QWidget* prefs = picture.panelContent(*driver, "Graphic Preferences", {320, 320});
  const ns::Ref<ns::Object> held = driver->perform("weightView");
  auto* view = ns::as<WeightView>(held.get());
  if (!view || !view->widget()) picture.fail("the plug-in has no weight view");
  if (!prefs->isAncestorOf(view->lineWidthField()))
    picture.fail("the weight view's controls are not in its \"Graphic Preferences\"");
  if (!setPlotControls(*view, "0", "4", false, -1))
    picture.fail("the weight view lacks its graphic controls");
  const QImage weight = PlugInPicture::plot(*view->widget());
  chordWeightSwitch()->click();
  setPlotControls(*view, "1.5", "3", true, 0);
  const QImage curve = PlugInPicture::plot(*view->widget());
  QImage both(std::max(weight.width(), curve.width()), weight.height() + 8 + curve.height(),
              QImage::Format_RGB32);
  both.fill(Qt::lightGray);
  QPainter p(&both);
  p.drawImage(0, 0, weight);
  p.drawImage(0, weight.height() + 8, curve);
  p.end();
  picture.save(both, argv[3]);

  picture.close();
  return 0;
}
