// Weight plots drawn into images without antialiasing and read at computed
// pixels: background, curve, mean line, grid, field squares, boil-down,
// values that are not finite, zoom and a stopped field.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <cmath>
#include <limits>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrette/WeightViews/WeightWatcherView.h"
#include "tests/Frameworks/Ombrette/Weight/WeightFixtures.h"

namespace {

constexpr int W = 200, H = 100;

// A plot with its controls, drawn into an image of its frame's size.
struct Plot {
  // Radius 0 leaves out the circles, so the tests see just the curve, lines or field they ask for.
  // The view is given the addresses of the controls below, so the Plot must be alive whenever its
  // view draws.
  explicit Plot(WeightyView& v) : view(v) {
    view.setFrame({0, 0, W, H});
    view.setLineWidthField(&lineWidth);
    view.setRadiusField(&radius);
    view.setGridSwitch(&grid);
    view.setMeanLevelSwitch(&mean);
    view.setDrawSplinesSwitch(&splines);
    view.setGridMeshField(&mesh);
    view.setGridOriginField(&origin);
    lineWidth.setText("2");
    radius.setText("0");
    splines.setChecked(true);
  }
  QImage draw() {
    QImage image(W, H, QImage::Format_RGB32);
    // Green is used by no plot, so a pixel the view failed to paint would be missed by the counts
    // of white.
    image.fill(Qt::green);
    view.drawInto(image);
    return image;
  }
  // Image pixel of a point in the view's plot units.
  QPoint pixelOf(double x, double level) const {
    // The transformation is brought up to date by drawing, so draw() comes first. View coordinates
    // run upward and image rows downward: a view height of 20 is row 80.
    const QPointF v = view.transformation.map(QPointF(x, level));
    return QPoint(int(std::floor(v.x())), int(std::floor(H - v.y())));
  }
  WeightyView& view;
  QLineEdit lineWidth, radius, mesh, origin;
  QCheckBox grid, mean, splines;
};

// Looks at a square of 5 by 5 pixels, which allows for rounding in the transformation and in the
// drawn line.
bool darkNear(const QImage& image, QPoint p) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      const QPoint q = p + QPoint(dx, dy);
      if (image.rect().contains(q) && image.pixelColor(q).lightness() < 80) return true;
    }
  return false;
}

// Compares exact colours, which works because the plots are drawn without antialiasing.
int countOf(const QImage& image, QColor c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == c;
  return n;
}

// Five events at onsets 0 to 8. With half a unit of tolerance at both ends, the plot runs from
// -0.5 to 8.5 and is 9 wide.
ns::Ref<Weight> ramp() { return weightOf(1, {{0, 1}, {2, 3}, {4, 2}, {6, 5}, {8, 4}}); }

}  // namespace

TEST(WeightView, WithoutAWeightOnlyTheBackgroundIsDrawn) {
  auto view = ns::make<WeightView>();
  Plot plot(*view);
  const QImage image = plot.draw();
  EXPECT_EQ(countOf(image, Qt::white), W * H);
  // Width and height fall back to 1 and not 0, so the scale of the plot stays defined.
  EXPECT_EQ(view->width, 1);
  EXPECT_EQ(view->height, 1);
}

TEST(WeightView, HeightReachesTheLevelOne) {
  struct Case {
    double low, high, height, offset;
  };
  // The plot spans the norms and the level 1 together. Norms 1.5 to 2.0 give a height of 2.0 - 1 =
  // 1.0 and an offset of 1.5 - 1 = 0.5; norms 0.2 to 0.5 give 1 - 0.2 = 0.8 and no offset.
  for (const Case c : {Case{0.8, 1.2, 0.4, 0}, Case{1.5, 2.0, 1.0, 0.5}, Case{0.2, 0.5, 0.8, 0}}) {
    auto view = ns::make<WeightView>();
    Plot plot(*view);
    auto w = ramp();
    w->setStartNorm(c.low);
    w->setRange(c.high - c.low);
    view->displayWeight(w.get());
    // Height and offset are worked out while drawing, so they are read only afterwards.
    plot.draw();
    EXPECT_NEAR(view->height, c.height, 1e-9) << c.low;
    EXPECT_NEAR(view->wOffset, c.offset, 1e-9) << c.low;
  }
}

TEST(WeightView, TheExactCurvePassesThroughEveryEvent) {
  auto view = ns::make<WeightView>();
  Plot plot(*view);
  auto w = ramp();
  view->displayWeight(w.get());
  const QImage image = plot.draw();
  for (std::uint32_t i = 0; i < w->count(); ++i) {
    // Plot units start at the left edge and at the lowest level shown, so minX and minWeight are
    // taken off and the offset for the level 1 is added.
    const double x = w->eventAt(i)->coordinate(0) - view->minX;
    const double level = w->normWeightAt(i) - view->minWeight + view->wOffset;
    EXPECT_TRUE(darkNear(image, plot.pixelOf(x, level))) << i;
  }
  // Halfway between two events of equal slope sign the step is at its middle.
  EXPECT_FALSE(darkNear(image, plot.pixelOf(0.1, view->height * 0.95)));
}

TEST(WeightView, SplinesOffOrLineWidthZeroDrawNoCurve) {
  for (const char* width : {"0", "2"}) {
    auto view = ns::make<WeightView>();
    Plot plot(*view);
    // Width 0 is tried with splines on and width 2 with splines off, so either setting alone must
    // suppress the curve.
    plot.splines.setChecked(std::string(width) == "0");
    plot.lineWidth.setText(width);
    view->displayWeight(ramp().get());
    EXPECT_EQ(countOf(plot.draw(), Qt::white), W * H) << width;
  }
}

TEST(WeightView, MeanLineAndGridColumns) {
  auto view = ns::make<WeightView>();
  Plot plot(*view);
  plot.splines.setChecked(false);
  plot.mean.setChecked(true);
  plot.grid.setChecked(true);
  plot.mesh.setText("5/2");
  plot.origin.setText("1");  // data units; the ramp starts at -0.5
  auto w = ramp();
  view->displayWeight(w.get());
  plot.draw();  // the origin is taken against the previous drawing's minX
  const QImage image = plot.draw();
  // 0.7 * 9 = 6.3 lies between the grid columns at 4 and 6.5, so the bluish pixel can only be the
  // mean line.
  const QPoint mean = plot.pixelOf(0.7 * view->width, view->meanLevel);
  EXPECT_GT(image.pixelColor(mean).blue(), image.pixelColor(mean).red()) << mean.y();
  // An origin of 1 in data units is 1 + 0.5 = 1.5 from the left edge, and a mesh of 5/2 puts the
  // columns at 1.5, 4 and 6.5.
  for (double x = 1.5; x < view->width; x += 2.5) {
    const QPoint p = plot.pixelOf(x, view->height / 3);
    // The column is reddish and the pixel three to the right is plain white, so the lines are thin
    // and nothing else is drawn at this level.
    const QColor at = image.pixelColor(p.x(), p.y()), right = image.pixelColor(p.x() + 3, p.y());
    EXPECT_GT(at.red(), at.blue()) << x;
    EXPECT_EQ(right, QColor(Qt::white)) << x;
  }
}

TEST(WeightView, AMeshOfZeroCountsAsOne) {
  auto view = ns::make<WeightView>();
  Plot plot(*view);
  plot.splines.setChecked(false);
  plot.grid.setChecked(true);
  plot.mesh.setText("0");
  plot.origin.setText("-0.5");
  view->displayWeight(ramp().get());
  const QImage image = plot.draw();
  int columns = 0;
  // Counts the coloured pixels along one row. A line may cover one or two pixels, hence the bounds
  // of 9 and 18.
  for (int x = 0; x < W; ++x) columns += image.pixelColor(x, H / 2) != QColor(Qt::white);
  EXPECT_GE(columns, 9);  // width 9 at one line per unit
  EXPECT_LE(columns, 18);
}

TEST(WeightView, FieldSquaresBlendRectangleAndBackground) {
  auto w = weightOf(3, {{0, 0, 1}, {4, 0, 3}, {0, 4, 2}, {4, 4, 5}});
  // The tag of the chosen item decides what is drawn: -1 the whole field, 0 the boil-down onto the
  // first dimension, 3 a dimension this weight does not have.
  for (const std::int64_t tag : {-1LL, 0LL, 3LL}) {
    auto view = ns::make<WeightView>();
    Plot plot(*view);
    // For a field the line width is the side of the squares, here 10.
    plot.lineWidth.setText("10");
    auto popUp = ns::make<ns::PopUpButton>();
    popUp->addItem("choice", "", tag);
    popUp->selectItemAtIndex(0);
    view->setBoildDownPopUp(popUp.get());
    view->displayWeight(w.get());
    const QImage image = plot.draw();
    if (tag == 3) {  // no such dimension: nothing to draw
      EXPECT_EQ(countOf(image, Qt::white), W * H);
      continue;
    }
    if (tag == 0) {  // the boil-down onto E is a curve
      EXPECT_EQ(view->weightDimension(), 1);
      EXPECT_GT(W * H - countOf(image, Qt::white), 0);
      continue;
    }
    ASSERT_EQ(view->weightDimension(), 2);
    // The square at view (50, 20) shows the value at its lower-left corner.
    const QPointF d = view->inverseTransformation.map(QPointF(50, 20));
    auto probe = point(3, {view->minX + d.x(), view->minY + d.y()});
    const double f =
        (view->weightValueAtEvent(probe.get()) - view->minWeight) * view->weightScaleFactor;
    const QColor expected = blendedColor(Qt::black, Qt::white, f);
    // The middle of that square: it covers 50 to 60 across and 20 to 30 up, so (55, 25) is row 75
    // of the image.
    const QColor got = image.pixelColor(55, H - 25);
    // Blends of black and white are grey, so one channel is enough; the tolerance of 2 takes up
    // rounding.
    EXPECT_NEAR(got.red(), expected.red(), 2);
  }
}

TEST(WeightView, AStandInPollStopsTheFieldAtItsColumn) {
  auto view = ns::make<WeightView>();
  Plot plot(*view);
  plot.lineWidth.setText("10");
  auto popUp = ns::make<ns::PopUpButton>();
  popUp->addItem("field", "", -1);
  popUp->selectItemAtIndex(0);
  view->setBoildDownPopUp(popUp.get());
  int asked = 0;
  // The poll is asked once per column and says stop on the fourth, so three columns of 10 pixels
  // are drawn, x from 0 to 29.
  view->setStopPoll([&asked] { return ++asked == 4; });
  view->displayWeight(weightOf(3, {{0, 0, 1}, {4, 0, 3}, {0, 4, 2}, {4, 4, 5}}).get());
  const QImage image = plot.draw();
  EXPECT_TRUE(view->wasStopped());
  EXPECT_EQ(asked, 4);
  int drawn = 0;
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < H; ++y) drawn += image.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_GT(drawn, 0);  // the columns before the stop
  // ASSERT ends the test at the first coloured pixel instead of reporting one failure for each
  // column.
  for (int x = 30; x < W; ++x) ASSERT_EQ(image.pixelColor(x, H / 2), QColor(Qt::white)) << x;
}

namespace {

// A curve whose values are not finite over [3, 5).
class Holed : public WeightyView {
 public:
  // Sets the limits by hand, so the scale does not depend on the values of the ramp. The mean
  // level is NaN, which must not produce a line either.
  void setCustomValues() override {
    setTheWeight(ramp().get());
    minX = 0, maxX = 10, minWeight = 0, maxWeight = 1, meanLevel = std::nan("");
  }
  double weightValueAtEvent(MatrixEvent* e) override {
    const double x = e->coordinate(0);
    // The hole is half open: 3 is in it, 5 is not.
    return x >= 3 && x < 5 ? std::numeric_limits<double>::infinity() : 0.5;
  }
};

}  // namespace

TEST(WeightyView, ValuesThatAreNotFiniteBreakTheCurve) {
  auto view = ns::make<Holed>();
  Plot plot(*view);
  plot.mean.setChecked(true);
  const QImage image = plot.draw();
  EXPECT_TRUE(darkNear(image, plot.pixelOf(1, 0.5)));
  EXPECT_TRUE(darkNear(image, plot.pixelOf(7, 0.5)));
  // Stays 0.3 units inside the hole at both ends, six pixels at 20 per unit, so the ends of the
  // curve are not counted. Whole columns must be white, which covers the mean line too.
  for (int x = plot.pixelOf(3.3, 0).x(); x < plot.pixelOf(4.7, 0).x(); ++x)
    for (int y = 0; y < H; ++y) ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x;
}

TEST(WeightView, AWeightHoldingNaNAndExtremeZoomsDrawAndEnd) {
  auto w = weightOf(1, {{0, 1}, {2, std::nan("")}, {4, 2}});
  // A zoom of 0 asks for bounds without size and 1e9 for huge ones; both must end up within the
  // scale limits of the view.
  for (const double zoom : {0.0, 1e-9, 1.0, 1e9}) {
    auto view = ns::make<WeightView>();
    Plot plot(*view);
    plot.grid.setChecked(true);
    // At this mesh a plot a few units wide would have millions of grid lines, and drawing must
    // still come to an end.
    plot.mesh.setText("1/1000000");
    plot.radius.setText("2");
    view->setBoundsSize({W * zoom, H * zoom});
    view->displayWeight(w.get());
    plot.draw();
    const ns::Rect b = view->bounds();
    EXPECT_TRUE(std::isfinite(b.width) && b.width > 0) << zoom;
    EXPECT_GE(b.width, W / ns::View::maxScale) << zoom;
    EXPECT_LE(b.width, W * ns::View::maxScale) << zoom;
  }
}

TEST(WeightWatcherView, AWatcherWithoutWeightsDrawsEmpty) {
  auto view = ns::make<WeightWatcherView>();
  Plot plot(*view);
  auto watcher = ns::make<WeightWatcher>();
  view->displayWeightWatcher(watcher.get());
  // An empty watcher answers 1 at every event, yet no curve is drawn for it, although splines are
  // on and the line width is 2.
  EXPECT_EQ(countOf(plot.draw(), Qt::white), W * H);
}

TEST(WeightWatcherView, RangesCombineBySumOrProduct) {
  auto a = weightOf(1, {{0, 1}, {4, 2}}, 0.5);
  auto b = weightOf(1, {{-2, 1}, {2, 3}}, 0.5);
  for (const bool product : {false, true}) {
    auto watcher = ns::make<WeightWatcher>();
    watcher->addWeightObject(a.get());
    watcher->addWeightObject(b.get());
    // The value comes first: entry 1, which is b, gets the bary weight 2.
    watcher->setBaryWeightAt(2, 1);
    watcher->setProduct(product);
    auto view = ns::make<WeightWatcherView>();
    Plot plot(*view);
    view->displayWeightWatcher(watcher.get());
    plot.draw();
    // The plot covers both weights with their tolerance of 0.5: a runs from -0.5 to 4.5 and b from
    // -2.5 to 2.5, together -2.5 to 4.5.
    EXPECT_DOUBLE_EQ(view->minX, -2.5);
    EXPECT_DOUBLE_EQ(view->maxX, 4.5);
    // The bary weight scales the norm of b before the two are combined. With high norms of 1.2 the
    // top is 1.2 + 2.4 = 3.6 as a sum and 1.2 * 2.4 = 2.88 as a product.
    const double hiA = a->highNorm(), hiB = 2 * b->highNorm();
    EXPECT_DOUBLE_EQ(view->maxWeight, product ? hiA * hiB : hiA + hiB);
  }
}

TEST(WeightView, InversionDrawsACopyAndLeavesTheDisplayedWeightAlone) {
  auto w = ramp();
  for (const bool inverted : {false, true}) {
    auto view = ns::make<WeightView>();
    Plot plot(*view);
    view->displayWeightWithInversionAndDeformation(w.get(), inverted, 0);
    plot.draw();
    EXPECT_FALSE(w->isInverted());
    // Compares identity, not content: the displayed weight itself is plotted unless the inversion
    // calls for a copy, and then the copy alone carries it.
    EXPECT_EQ(view->plotted() == w.get(), !inverted);  // no copy where nothing changes
    EXPECT_EQ(ns::as<Weight>(view->plotted())->isInverted(), inverted);
  }
}

TEST(WeightyView, EveryPlotHasTheScrollViewMenu) {
  auto view = ns::make<WeightWatcherView>();
  ASSERT_NE(view->menu(), nullptr);
  EXPECT_EQ(view->menu()->title(), "ScrollView");
  EXPECT_EQ(view->menu()->numberOfItems(), 7u);
  // The first item is sent to the view itself, so each plot must have a menu of its own that
  // points back to it.
  EXPECT_EQ(view->menu()->itemAtIndex(0)->target(), view.get());
}
