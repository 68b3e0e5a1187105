// The graphic controls made for a weight plot: they start where the plot is
// seen, and each one redisplays the shown view with its new value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <functional>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrette/WeightViews/WeightViewControls.h"
#include "tests/Frameworks/Ombrette/Weight/WeightFixtures.h"

namespace {

// A plot on screen with its controls. The first events are processed in the constructor, so the
// plot has been shown before a test changes anything.
struct ShownPlot {
  ShownPlot() : controls(*view) {
    view->widget()->resize(200, 100);
    view->displayWeight(weightOf(1, {{0, 1}, {2, 3}, {4, 2}, {6, 5}}).get());
    view->widget()->show();
    QApplication::processEvents();
  }
  // Must stay ahead of controls, whose constructor is given the view; members are built in the
  // order they are declared.
  ns::Ref<WeightView> view = ns::make<WeightView>();
  WeightViewControls controls;
};

// Counts pixels with a lightness below 80 of 255, which takes in black circles but not the white
// background.
int darkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).lightness() < 80;
  return n;
}

}  // namespace

TEST(WeightViewControls, StartWithCirclesOnWhite) {
  ShownPlot plot;
  WeightView& v = *plot.view;
  EXPECT_EQ(v.lineWidth, 0);
  EXPECT_EQ(v.radius, 4);
  EXPECT_TRUE(v.shouldDrawSplines);
  EXPECT_FALSE(v.shouldDrawGrid || v.shouldDrawMeanLevel || v.shouldDrawLines);
  // An index of -1 means that no boil-down is chosen.
  EXPECT_EQ(v.myBDIndex, -1);
  EXPECT_EQ(v.theGrid.mesh.numerator, 1);
  EXPECT_EQ(v.gridOriginField()->text(), "0");
  // A weight over onset and pitch: its circles, and no field behind them.
  v.displayWeight(weightOf(3, {{0, 60, 1}, {2, 64, 3}, {4, 62, 2}, {6, 67, 5}}).get());
  QImage image(200, 100, QImage::Format_RGB32);
  v.drawInto(image);
  // At least eight dark pixels for each of the four events, but below a tenth of the image (2000
  // of 20000), which a filled field would exceed.
  EXPECT_GT(darkPixels(image), 4 * 8);
  EXPECT_LT(darkPixels(image), image.width() * image.height() / 10);
}

TEST(WeightViewControls, EachChangeRedisplaysTheViewWithItsValue) {
  // One control: its name for the failure message, the user's change, and the state the view must
  // then have.
  struct Case {
    const char* control;
    std::function<void(WeightView&)> change;
    std::function<bool(const WeightView&)> drawnWith;
  };
  // setText alone does not emit editingFinished, so the signal is sent by hand as if the user had
  // left the field.
  auto edit = [](QLineEdit* field, const char* text) {
    field->setText(text);
    emit field->editingFinished();
  };
  const Case cases[] = {
      {"line width", [&](WeightView& v) { edit(v.lineWidthField(), "2.5"); },
       [](const WeightView& v) { return v.lineWidth == 2.5; }},
      {"radius", [&](WeightView& v) { edit(v.radiusField(), "0"); },
       [](const WeightView& v) { return v.radius == 0; }},
      {"mesh", [&](WeightView& v) { edit(v.gridMeshField(), "1/4"); },
       [](const WeightView& v) {
         return v.theGrid.mesh.isFraction && v.theGrid.mesh.denominator == 4;
       }},
      {"origin", [&](WeightView& v) { edit(v.gridOriginField(), "3"); },
       [](const WeightView& v) { return v.theGrid.origin == 3 - v.minX; }},
      {"grid", [](WeightView& v) { v.gridSwitch()->click(); },
       [](const WeightView& v) { return v.shouldDrawGrid; }},
      {"mean level", [](WeightView& v) { v.meanLevelSwitch()->click(); },
       [](const WeightView& v) { return v.shouldDrawMeanLevel; }},
      {"lines", [](WeightView& v) { v.linesSwitch()->click(); },
       [](const WeightView& v) { return v.shouldDrawLines; }},
      {"splines", [](WeightView& v) { v.splinesSwitch()->click(); },
       [](const WeightView& v) { return !v.shouldDrawSplines; }},
      {"boil-down", [](WeightView& v) { v.boildDownPopUp()->choose(1); },
       [](const WeightView& v) { return v.myBDIndex == 0; }},
  };
  for (const Case& c : cases) {
    // Each case gets a new plot, so no change can hide or cause the effect of another.
    ShownPlot plot;
    c.change(*plot.view);
    // Lets a pending repaint run first, so that the view has taken over the new value before it is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(c.drawnWith(*plot.view)) << c.control;
  }
}
