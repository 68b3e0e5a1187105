// Weight plots drawn offscreen into 800 x 400: a curve of 10^5 events drawn
// exactly and sampled with deformation, a field of a two-dimensional weight
// (line width 4), each also zoomed 10^3 times with only the visible part
// drawn; and a watcher of four weights of 10^4 events from one inspector
// change to its redrawn sum view; and the copy of the weight a plot takes
// before drawing. Beside them, peers that paint the same
// image straight with QPainter: a polyline through the same events and the
// field's squares in one colour, so the plots' own cost shows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <cstdlib>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrette/WeightViews/WeightWatcherInspector.h"
#include "Frameworks/Ombrette/WeightViews/WeightWatcherView.h"

namespace {

constexpr int W = 800, H = 400;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench_WeightView";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  (void)app;
}

ns::Ref<Weight> curve(int n, double scale = 1) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(1);
  for (int i = 0; i < n; ++i) {
    double at = i * scale;
    auto e = MatrixEvent::newFromPointerWithSpace(&at, 1);
    e->setDoubleValue(1 + std::sin(i * 0.01) + 0.3 * std::sin(i * 0.37));
    w->addEvent(e.get());
  }
  w->sort();
  return w;
}

ns::Ref<Weight> field(int side) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(3);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      double at[2] = {double(i), double(j)};
      auto e = MatrixEvent::newFromPointerWithSpace(at, 3);
      e->setDoubleValue(1 + std::sin(i * 0.2) * std::cos(j * 0.3));
      w->addEvent(e.get());
    }
  w->sort();
  return w;
}

// A plot of its weight with its controls, drawn into an image.
struct Plot {
  explicit Plot(Weight* w, double deformation, const char* lineWidth, std::int64_t boilDown) {
    view = ns::make<WeightView>();
    view->setFrame({0, 0, W, H});
    width.setText(lineWidth);
    radius.setText("0");
    splines.setChecked(true);
    view->setLineWidthField(&width);
    view->setRadiusField(&radius);
    view->setDrawSplinesSwitch(&splines);
    popUp = ns::make<ns::PopUpButton>();
    popUp->addItem("choice", "", boilDown);
    popUp->selectItemAtIndex(0);
    view->setBoildDownPopUp(popUp.get());
    view->setStopPoll([] { return false; });
    view->displayWeightWithInversionAndDeformation(w, false, deformation);
  }
  // The whole view, or at a zoom its visible 800 x 400 in the middle.
  void draw(QImage& image, double zoom) {
    if (zoom == 1) {
      view->drawInto(image);
      return;
    }
    view->setFrame({0, 0, W * zoom, H * zoom});
    view->setBoundsSize({W, H});
    const QRect visible(int(W * zoom / 2), int(H * zoom / 2), W, H);
    QPainter p(&image);
    p.translate(-visible.topLeft());
    view->paintExposed(p, visible);
  }
  ns::Ref<WeightView> view;
  ns::Ref<ns::PopUpButton> popUp;
  QLineEdit width, radius;
  QCheckBox splines;
};

void runPlot(benchmark::State& state, Weight* w, double deformation, const char* lineWidth,
             std::int64_t boilDown) {
  ensureApplication();
  Plot plot(w, deformation, lineWidth, boilDown);
  QImage image(W, H, QImage::Format_RGB32);
  const double zoom = state.range(0) ? 1000 : 1;
  for (auto _ : state) {
    plot.draw(image, zoom);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_CurveExact(benchmark::State& state) {
  static ns::Ref<Weight> w = curve(100000);
  runPlot(state, w.get(), 0, "1", 0);
}
BENCHMARK(BM_CurveExact)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CurveSampledDeformed(benchmark::State& state) {
  static ns::Ref<Weight> w = curve(100000);
  runPlot(state, w.get(), 0.5, "1", 0);
}
BENCHMARK(BM_CurveSampledDeformed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Field(benchmark::State& state) {
  static ns::Ref<Weight> w = field(100);
  runPlot(state, w.get(), 0, "4", -1);
}
BENCHMARK(BM_Field)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Peer: the same events as one QPainter polyline.
void BM_PeerPolyline(benchmark::State& state) {
  ensureApplication();
  static ns::Ref<Weight> w = curve(100000);
  QPolygonF line;
  const double x0 = w->minCoordinate(0), dx = w->maxCoordinate(0) - x0;
  for (std::uint32_t i = 0; i < w->count(); ++i)
    line << QPointF((w->eventAt(i)->coordinate(0) - x0) / dx * W, H - w->normWeightAt(i) * H / 2);
  QImage image(W, H, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(line);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PeerPolyline)->Unit(benchmark::kMillisecond);

// Peer: the field's 4 x 4 squares filled in one colour, without evaluating.
void BM_PeerSquares(benchmark::State& state) {
  ensureApplication();
  QImage image(W, H, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    for (int x = 0; x < W - 4; x += 4)
      for (int y = 0; y < H - 4; y += 4) p.fillRect(QRectF(x, y, 4, 4), QColor(90, 90, 90));
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PeerSquares)->Unit(benchmark::kMillisecond);

// The copy a plot takes of its weight before each drawing.
void BM_CopyOfTheWeight(benchmark::State& state) {
  static ns::Ref<Weight> w = curve(100000);
  for (auto _ : state) benchmark::DoNotOptimize(w->copyWeight().get());
}
BENCHMARK(BM_CopyOfTheWeight)->Unit(benchmark::kMillisecond);

// One inspector change of a watched weight's factor, then the sum view drawn.
void BM_WatcherChangeToSumView(benchmark::State& state) {
  ensureApplication();
  auto watcher = ns::make<WeightWatcher>();
  std::vector<ns::Ref<Weight>> weights;
  for (int k = 0; k < 4; ++k) {
    weights.push_back(curve(10000, 1 + k * 0.25));
    watcher->addWeightObject(weights.back().get());
  }
  auto inspector = ns::make<WeightWatcherInspector>();
  inspector->makeInterface();
  inspector->setWeightWatcher(watcher.get());
  inspector->browser()->selectRowInColumn(0, 0);
  inspector->setSelectedCell(inspector->browser());
  WeightWatcherView* sum = inspector->weightSumView();
  sum->setFrame({0, 0, W, H});
  QImage image(W, H, QImage::Format_RGB32);
  double factor = 1;
  for (auto _ : state) {
    factor = factor == 1 ? 1.5 : 1;
    inspector->takeBaryWeightFrom(ns::Number::withDouble(factor).get());
    sum->drawInto(image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_WatcherChangeToSumView)->Unit(benchmark::kMillisecond);

}  // namespace
