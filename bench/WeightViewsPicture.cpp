// Draws the picture of the weight plots for the documentation: a curve with
// its grid and mean line above a field, written as the PNG file named by the
// one argument (docs/weight-views.png when run from the source folder).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "bench/PlotControlSettings.h"
#include "bench/WeightPicture.h"

namespace {

constexpr int W = 640, H = 240;

ns::Ref<Weight> weightOver(std::uint8_t space, int side) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(space);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < (space == 1 ? 1 : side); ++j) {
      double at[2] = {double(i), double(j)};
      auto e = MatrixEvent::newFromPointerWithSpace(at, space);
      e->setDoubleValue(space == 1 ? 1 + std::sin(i * 0.7) + 0.4 * std::cos(i * 1.9)
                                   : 1 + std::sin(i * 0.5) * std::cos(j * 0.4));
      w->addEvent(e.get());
    }
  w->sort();
  return w;
}

QImage plot(Weight* w, std::int64_t boilDown, bool curve) {
  return weightPicture(w, W, H, [&](WeightView& view) {
    setPlotControls(view, curve ? "1.5" : "4", curve ? "3" : "0", curve, boilDown);
    view.gridMeshField()->setText("2");
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QImage picture(W, 2 * H + 8, QImage::Format_RGB32);
  picture.fill(Qt::lightGray);
  QPainter p(&picture);
  p.drawImage(0, 0, plot(weightOver(1, 24).get(), 0, true));
  p.drawImage(0, H + 8, plot(weightOver(3, 12).get(), -1, false));
  p.end();
  if (!picture.save(argv[1], "PNG")) {
    std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
