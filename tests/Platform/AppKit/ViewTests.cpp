// Bounds mapped onto the widget with the origin lower left, device units,
// clamped sizes, autoresizing, and drawing into an image.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QWidget>
#include <cmath>
#include <limits>

#include "Platform/AppKit/CustomView.h"

using namespace ns;

namespace {

// Paints a 1 x 1 bounds unit at the bounds origin.
class Corner : public CustomView {
 public:
  void drawRect(const Rect&) override {
    const Rect b = bounds();
    painter()->fillRect(QRectF(b.x, b.y, 1, 1), Qt::black);
  }
};

}  // namespace

TEST(View, BoundsMapOntoTheWidgetWithTheOriginLowerLeft) {
  Corner view;
  view.setFrame({0, 0, 200, 100});
  EXPECT_EQ(view.bounds(), (Rect{0, 0, 200, 100}));
  view.setBounds({10, 20, 20, 10});
  const QTransform t = view.boundsTransform();
  EXPECT_EQ(t.map(QPointF(10, 20)), QPointF(0, 100));  // lower left
  EXPECT_EQ(t.map(QPointF(30, 30)), QPointF(200, 0));  // upper right
  EXPECT_EQ(view.convertSizeFromView({1, 1}, nullptr), (Size{0.1, 0.1}));

  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  view.drawInto(image);
  // The unit at the origin covers the lower-left 10 x 10 pixels.
  EXPECT_EQ(image.pixelColor(5, 95), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(5, 85), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(15, 95), QColor(Qt::white));
}

TEST(View, SizesThatAreNotFiniteOrOutOfReachAreClamped) {
  Corner view;
  view.setFrame({0, 0, 100, 0});
  const double inf = std::numeric_limits<double>::infinity();
  view.setBoundsSize({std::nan(""), inf});
  EXPECT_EQ(view.bounds().size(), (Size{100, 1}));  // a side of 0 scales against 1
  view.setBoundsSize({1e-30, 1e30});
  EXPECT_EQ(view.bounds().size(), (Size{100 / View::maxScale, View::maxScale}));
  view.setFrame({0, 0, 1e12, inf});
  EXPECT_EQ(view.frame().width, View::maxWidgetSide);
  EXPECT_EQ(view.frame().height, 0);
  EXPECT_TRUE(std::isfinite(view.convertSizeFromView({1, 1}, nullptr).width));
}

TEST(View, AutoresizingSharesTheChangeAmongFlexibleParts) {
  QWidget superview;
  superview.resize(100, 100);
  Corner view;
  view.widget()->setParent(&superview);
  view.setFrame({10, 10, 50, 50});
  view.setAutoresizingMask(View::WidthSizable | View::MaxXMargin | View::MinYMargin);
  superview.resize(140, 120);
  view.resizeWithOldSuperviewSize({100, 100});
  EXPECT_EQ(view.frame(), (Rect{10, 30, 70, 50}));
}
