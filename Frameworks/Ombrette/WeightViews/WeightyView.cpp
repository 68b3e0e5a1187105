/*
 * Draws a weight-like object as a curve over one dimension or a shaded field over two, with
 * optional circles, mean level and grid. drawRect() fixes the order: settings from the controls,
 * ranges from setCustomValues(), then size and scale, content and grid. Subclasses supply the
 * ranges, the value at an event and the circles. Plot units start at 0, with minX, minY and the
 * lowest level taken off, and the two transformations convert between them and view units. The
 * sampling loops move one shared event, anEvent, across the plot.
 */
#include "Frameworks/Ombrette/WeightViews/WeightyView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

namespace {

// Mean level and grid are half transparent (alpha 128), so what lies beneath them shows through.
struct Palette {
  QColor background{Qt::white};
  QColor line{Qt::black}, circle{Qt::black}, circleFill{Qt::black}, circleBorder{Qt::black};
  QColor meanLevel{0, 0, 255, 128};
  QColor grid{255, 0, 0, 128};
  QColor rect{Qt::black}, rectBorder{Qt::black};
  float borderWidth = 0.3f;
};

// One palette serves all views, so setBorderWidth() changes the circles of each of them at its
// next redraw.
Palette& palette() {
  static Palette p;
  return p;
}

// The fallback stands in for a missing control only; a field that is present goes through the
// converter whatever its text.
double numberIn(const QLineEdit* field, StringConverter& converter, double fallback) {
  if (!field) return fallback;
  converter.setCStringValue(field->text().toUtf8().constData());
  return converter.doubleValue();
}

bool isOn(const QAbstractButton* b) { return b && b->isChecked(); }

}  // namespace

NS_REGISTER_CLASS_WITH(WeightyView, ns::CustomView, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setCustomValues", &WeightyView::setCustomValues);
  NS_OPERATION(c, "calcDrawSize", &WeightyView::calcDrawSize);
  NS_OPERATION(c, "weightCount", &WeightyView::weightCount);
  NS_OPERATION(c, "drawContent", &WeightyView::drawContent);
  NS_OPERATION(c, "weightValueAtEvent:", &WeightyView::weightValueAtEvent);
  NS_OPERATION(c, "customDrawDim1", &WeightyView::customDrawDim1);
  NS_OPERATION(c, "customDrawDim2", &WeightyView::customDrawDim2);
  NS_OPERATION(c, "setTransformations", &WeightyView::setTransformations);
  NS_OPERATION(c, "drawCircleAtX:Y:", &WeightyView::drawCircleAtXY);
  NS_OPERATION(c, "drawCircleAtX:Y:fillColor:", &WeightyView::drawCircleAtXYFillColor);
  NS_OPERATION(c, "doRedraw:", &WeightyView::doRedraw);
  NS_OPERATION(c, "setTheWeight:", &WeightyView::setTheWeight);
  NS_OPERATION(c, "weightExists", &WeightyView::weightExists);
  NS_OPERATION(c, "weightSpace", &WeightyView::weightSpace);
  NS_OPERATION(c, "weightDimension", &WeightyView::weightDimension);
  NS_CLASS_OPERATION(c, "setBorderWidth:", &WeightyView::setBorderWidth);
  NS_CLASS_OPERATION(c, "borderWidth", &WeightyView::borderWidth);
})

QColor blendedColor(const QColor& a, const QColor& b, double fraction) {
  // A fraction that isn't finite counts as 0 and gives a. From black to white, 0.25 yields 0.25 in
  // each colour channel, and values outside 0 to 1 are clamped.
  const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  auto mix = [f](double x, double y) { return x + (y - x) * f; };
  QColor c;
  c.setRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
  return c;
}

WeightyView::WeightyView() : myConverter(ns::make<StringConverter>()) {
  (void)palette();
  // drawDim2() asks this between columns whether to give up a long drawing.
  stopPoll_ = [] { return ns::drawingShouldStop(); };
  if (respondsTo("setMenuWithTQScrollViewControllerActions:"))
    perform("setMenuWithTQScrollViewControllerActions:", {nullptr});
}

WeightyView::~WeightyView() = default;

QColor WeightyView::backgroundColor() { return palette().background; }
QColor WeightyView::lineColor() { return palette().line; }
QColor WeightyView::circleColor() { return palette().circle; }
QColor WeightyView::circleFillColor() { return palette().circleFill; }
QColor WeightyView::circleBorderColor() { return palette().circleBorder; }
QColor WeightyView::meanLevelColor() { return palette().meanLevel; }
QColor WeightyView::gridColor() { return palette().grid; }
QColor WeightyView::rectColor() { return palette().rect; }
QColor WeightyView::rectBorderColor() { return palette().rectBorder; }
void WeightyView::setBorderWidth(float w) { palette().borderWidth = w; }
float WeightyView::borderWidth() { return palette().borderWidth; }

void WeightyView::drawRect(const ns::Rect& dirty) {
  exposed_ = dirty;
  stopped_ = false;
  sz = {1, 1};
  drawFrame();
  valuesFromFields();
  setCustomValues();
  calcDrawSize();
  // Nothing to plot leaves just the background, without a grid.
  if (weightCount() == 0) return;
  // The size of one unit outside the view, in view units. It is taken after calcDrawSize(), which
  // may change the bounds; the negated tests below also catch NaN.
  sz = convertSizeFromView({1, 1}, nullptr);
  if (!(sz.width > 0) || !(sz.height > 0)) sz = {1, 1};
  drawContent();
  if (shouldDrawGrid && !stopped_) drawGrid();
}

void WeightyView::drawFrame() {
  // setTransformations() leaves the bounds at the plot's size in this mode, so they go back to the
  // frame's size before the background is filled.
  if (usePS) setBoundsSize(frame().size());
  if (QPainter* p = painter()) {
    const ns::Rect b = bounds();
    p->fillRect(QRectF(b.x, b.y, b.width, b.height), backgroundColor());
  }
}

void WeightyView::valuesFromFields() {
  radius = numberIn(myRadiusField, *myConverter, 1);
  lineWidth = numberIn(myLineWidthField, *myConverter, 0.1);
  shouldDrawGrid = isOn(myGridSwitch);
  shouldDrawMeanLevel = isOn(myMeanLevelSwitch);
  shouldDrawLines = isOn(drawLinesSwitch);
  shouldDrawSplines = isOn(drawSplinesSwitch);
  theGrid.origin = numberIn(myGridOriginField, *myConverter, 0) - minX;
  myConverter->setCStringValue(myGridMeshField ? myGridMeshField->text().toUtf8().constData() : "");
  theGrid.mesh = myConverter->fractValue();
  myBDIndex = 0;
  if (ns::PopUpButton* p = myBoildDownPopUp.get())
    if (ns::MenuItem* item = p->selectedItem()) myBDIndex = item->tag();
}

// Derives the plot's extent and the shading scale from the ranges that setCustomValues() left,
// then sets the transformations.
void WeightyView::calcDrawSize() {
  double d = 1;
  if (theWeight) {
    width = maxX - minX;
    d = maxWeight - minWeight;
    if (weightDimension() == 1) {
      // A curve's height is stretched to take in level 1. Weights from 2 to 5 get 3 + 1 = 4, and
      // weights from 0 to 0.5 get 0.5 + 0.5 = 1.
      const double toOne = minWeight > 1 ? minWeight - 1 : maxWeight < 1 ? 1 - maxWeight : 0;
      height = d + toOne;
    } else {
      height = maxY - minY;
    }
  } else {
    width = height = 0;
  }
  constexpr double cap = 9223372036854775808.0;  // 2^63
  // Both sides end up finite and above 0, since setTransformations() divides by them: infinity
  // becomes the cap, while zero, negative and NaN become 1. A weight with a single event and no
  // extent thus still gets a width.
  for (double* side : {&width, &height}) {
    if (*side > cap) *side = cap;
    if (!(*side > 0)) *side = 1;
  }
  if (!std::isfinite(d)) d = 1;
  // Maps the weight range to 0 to 1 for shading: 2 to 5 gives 1/3. A constant weight has no range
  // and takes 1 instead of a division by zero.
  weightScaleFactor = d != 0 ? 1 / d : 1;
  setTransformations();
}

void WeightyView::setTransformations() {
  if (usePS) {
    setBounds({0, 0, width, height});
    return;
  }
  const ns::Rect b = bounds();
  // From plot to view units: a width of 4 in bounds 300 wide scales by 75, and the inverse by
  // 4/300.
  transformation = QTransform::fromScale(b.width / width, b.height / height);
  inverseTransformation = QTransform::fromScale(width / b.width, height / b.height);
}

// The two known classes are asked directly, any other object by message. No object, or an answer
// that isn't a number, counts as 0, and drawRect() then draws no content.
std::uint64_t WeightyView::weightCount() {
  if (auto* w = ns::as<Weight>(theWeight.get())) return w->count();
  if (auto* w = ns::as<WeightWatcher>(theWeight.get())) return w->count();
  if (theWeight && theWeight->respondsTo("count")) {
    const ns::Ref<ns::Object> answer = theWeight->perform("count");
    if (auto* n = ns::as<ns::Number>(answer.get())) return n->unsignedLongLongValue();
  }
  return 0;
}

std::uint8_t WeightyView::weightSpace() const {
  auto* s = dynamic_cast<SpaceProtocol*>(theWeight.get());
  return s ? s->space() : 0;
}

// An object that doesn't conform to SpaceProtocol gives 0, for which drawContent() draws neither
// curve nor field.
std::int32_t WeightyView::weightDimension() const {
  auto* s = dynamic_cast<SpaceProtocol*>(theWeight.get());
  return s ? s->dimension() : 0;
}

void WeightyView::setTheWeight(ns::Object* weight) { theWeight = weight; }

double WeightyView::weightValueAtEvent(MatrixEvent*) { return 0; }

void WeightyView::drawContent() {
  anEvent = ns::make<MatrixEvent>();
  anEvent->initWithSpace(weightSpace());
  // Leaves room for level 1 below a higher weight, to match calcDrawSize(): with a minimum of 2
  // the offset is 1, so the value 2 is drawn at height 1.
  wOffset = minWeight > 1 ? minWeight - 1 : 0;
  // Converted in place from weight to plot units: mean 3 with minimum 2 becomes 3 - 2 + 1 = 2.
  // setCustomValues() has to set it afresh for a draw, or the shift adds up.
  meanLevel = meanLevel - minWeight + wOffset;
  anEvent->setDoubleValueAtIndex(minX - 1, 0);
  const std::int32_t dim = weightDimension();
  if (dim == 1) {
    if (shouldDrawMeanLevel) drawMeanLevel();
    drawDim1();
  } else if (dim == 2) {
    drawDim2();
  }
}

void WeightyView::strokePath(const QPainterPath& path, const QColor& colour, double w) {
  QPainter* p = painter();
  if (!p) return;
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(colour, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p->drawPath(path);
}

void WeightyView::drawMeanLevel() {
  if (usePS || !std::isfinite(meanLevel)) return;
  QPainterPath path(toView(0, meanLevel));
  path.lineTo(toView(width, meanLevel));
  strokePath(path, meanLevelColor(), 1);
}

void WeightyView::drawGrid() {
  double m = theGrid.mesh.numerator;
  if (theGrid.mesh.isFraction && theGrid.mesh.denominator != 0)
    m /= double(theGrid.mesh.denominator);
  if (m == 0) m = 1;
  if (usePS || !(m > 0) || !std::isfinite(m) || !std::isfinite(theGrid.origin)) return;
  // Lines closer than a device pixel merge: one per pixel at most, and only
  // over the exposed part.
  const double pixel = sz.width * inverseTransformation.m11();
  // The step stays a multiple of the mesh, so thinned lines still fall on grid positions: a pixel
  // of 1 and a mesh of 0.3 give 4 * 0.3 = 1.2.
  const double step = pixel > m ? m * std::ceil(pixel / m) : m;
  const double from = exposed_.x * inverseTransformation.m11() - step;
  const double to = std::min(width, exposed_.maxX() * inverseTransformation.m11() + step);
  double x = theGrid.origin;
  // Skips whole steps to just before the exposed part, which keeps the lines in place: origin 0,
  // step 1 and from 7.5 start at 7. An origin further right is left alone, so no lines appear to
  // its left.
  if (x < from) x += std::floor((from - x) / step) * step;
  QPainterPath path;
  for (; x < to; x += step) {
    path.moveTo(toView(x, 0));
    path.lineTo(toView(x, height));
    // Far from 0 a small step can be lost in rounding; x would then stand still and the loop never
    // end.
    if (x + step == x) break;
  }
  strokePath(path, gridColor(), 1);
}

// Sampling finer than the line's width or a device unit would add work but no visible detail.
double WeightyView::sampleStep(double deviceUnit) const { return std::max(lineWidth, deviceUnit); }

void WeightyView::drawDim1() {
  if (lineWidth > 0 && !usePS) {
    const double step = sampleStep(sz.width);
    // Samples lie on multiples of the step, so a partial redraw meets the same points as a full
    // one. One step more joins the line to what lies outside: exposed from 10 with step 3 starts
    // at 6.
    const double first = std::max(0.0, std::floor(exposed_.x / step) * step - step);
    const double last = std::min(bounds().width, exposed_.maxX() + step);
    QPainterPath path;
    bool open = false;
    auto visit = [&](double e) {
      const double dx = inverseTransformation.map(QPointF(e, 0)).x();
      anEvent->setDoubleValueAtIndex(minX + dx, 0);
      const double y = weightValueAtEvent(anEvent.get()) - minWeight + wOffset;
      if (!std::isfinite(y)) {
        open = false;  // the curve breaks
        return;
      }
      const QPointF at = toView(dx, y);
      if (open)
        path.lineTo(at);
      else
        path.moveTo(at);
      open = true;
    };
    for (double e = first; e < last; e += step) visit(e);
    strokePath(path, lineColor(), lineWidth);
  }
  // Line and circles are independent: line width 0 leaves out the curve, radius 0 the circles.
  if (radius != 0) customDrawDim1();
}

void WeightyView::drawDim2() {
  if (lineWidth > 0 && !usePS) {
    QPainter* p = painter();
    const ns::Rect b = bounds();
    const double stepX = sampleStep(sz.width), stepY = sampleStep(sz.height);
    const double x0 = std::max(0.0, std::floor(exposed_.x / stepX) * stepX);
    const double y0 = std::max(0.0, std::floor(exposed_.y / stepY) * stepY);
    const double x1 = std::min(b.width - lineWidth, exposed_.maxX());
    const double y1 = std::min(b.height - lineWidth, exposed_.maxY());
    for (double x = x0; x < x1; x += stepX) {
      // Asked once per column, so a stop takes effect after the column in hand. Returning here
      // leaves out the circles, and stopped_ makes drawRect() leave out the grid.
      if (stopPoll_ && stopPoll_()) {
        stopped_ = true;
        return;
      }
      ns::log::debug(ns::format("%f of %f, press cmd-. to stop", x, b.width));
      for (double y = y0; y < y1; y += stepY) {
        const QPointF d = inverseTransformation.map(QPointF(x, y));
        anEvent->setDoubleValueAtIndex(minX + d.x(), 0);
        anEvent->setDoubleValueAtIndex(minY + d.y(), 1);
        const double v = weightValueAtEvent(anEvent.get());
        // A value that isn't finite leaves the background showing in its cell.
        if (!std::isfinite(v)) continue;
        // The lowest weight gets the rect colour and the highest the background: in a range of 0
        // to 4, the value 1 lies a quarter of the way to the background.
        const QColor c =
            blendedColor(rectColor(), backgroundColor(), (v - minWeight) * weightScaleFactor);
        if (p) p->fillRect(QRectF(x, y, stepX, stepY), c);
      }
    }
  }
  if (radius != 0) customDrawDim2();
}

// The centre is in plot units but the radius in view units, so circles stay round when the two
// axes scale differently.
void WeightyView::drawCircleAtXY(double x, double y) {
  QPainter* p = painter();
  if (usePS || !p || !std::isfinite(x) || !std::isfinite(y)) return;
  p->setPen(Qt::NoPen);
  p->setBrush(circleColor());
  p->drawEllipse(toView(x, y), radius, radius);
}

// Fraction 0 fills with the circle fill colour and 1 with the background, which leaves just the
// border to see.
void WeightyView::drawCircleAtXYFillColor(double x, double y, double fraction) {
  QPainter* p = painter();
  if (usePS || !p || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(fraction)) return;
  p->setPen(QPen(circleBorderColor(), borderWidth()));
  p->setBrush(blendedColor(circleFillColor(), backgroundColor(), fraction));
  p->drawEllipse(toView(x, y), radius, radius);
}

// Just marks the view for display; the controls are read when drawRect() next runs, so the sender
// doesn't matter.
void WeightyView::doRedraw(ns::Object*) { setNeedsDisplay(); }
