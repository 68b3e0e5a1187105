/*
 * Plots one weight, as a curve over one dimension or as marks over two. The display methods only
 * store the weight and its settings and ask for a redraw. setCustomValues then chooses the weight
 * to plot and sets the ranges, and the drawing methods read that plotted weight and subtract the
 * minima found there.
 */
#include "Frameworks/Ombrette/WeightViews/WeightView.h"

#include <QPainterPath>
#include <cmath>

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(WeightView, WeightyView, 0, [](ns::Class& c) {
  NS_OPERATION(c, "displayWeight:", &WeightView::displayWeight);
  NS_OPERATION(c, "displayWeight:withInversion:andDeformation:",
               &WeightView::displayWeightWithInversionAndDeformation);
  NS_OPERATION(c, "drawDim1NoDeformation", &WeightView::drawDim1NoDeformation);
})

void WeightView::displayWeight(Weight* weight) {
  displayWeightWithInversionAndDeformation(weight, false, 0);
}

void WeightView::displayWeightWithInversionAndDeformation(Weight* weight, bool inverted,
                                                          double deformation) {
  // Nothing is copied or inverted yet; setCustomValues does that from these three fields.
  myWeight = weight;
  invertWeight = inverted;
  deformationFactor = deformation;
  setNeedsDisplay();
}

void WeightView::setCustomValues() {
  ns::Ref<Weight> shown;
  // A copy is taken only where the plot changes the weight (inversion, a
  // boil-down of two dimensions); otherwise it would equal the weight.
  const bool asItIs = myWeight && !invertWeight &&
                      (myBDIndex == -1 ||
                       (myWeight->dimension() == 1 && myWeight->dimensionOfIndex(myBDIndex) >= 0));
  if (asItIs) {
    // The weight itself stands in for its boil-down here, so this sorts the displayed weight in
    // place, not a copy.
    if (myBDIndex != -1) myWeight->sort();
    shown = myWeight;
  } else if (myWeight) {
    shown = myBDIndex == -1 ? myWeight->copyWeight() : myWeight->bDWeightTo(myBDIndex);
  }
  // Inversion is switched on, not toggled, and shown is a copy or a boil-down whenever
  // invertWeight is set, so the displayed weight stays as it was. When the flag is false, the
  // weight's own inversion is left alone.
  if (shown && invertWeight) shown->setInversion(true);
  // Also called with null, so that no earlier weight remains as the plotted one.
  setTheWeight(shown.get());
  if (!shown) return;
  // The tolerance widens each range on both sides: first coordinates from 0 to 4 with tolerance
  // 0.5 give a range from -0.5 to 4.5.
  const double t = shown->tolerance();
  minX = shown->minCoordinate(0) - t;
  maxX = shown->maxCoordinate(0) + t;
  minY = shown->minCoordinate(1) - t;
  maxY = shown->maxCoordinate(1) + t;
  maxWeight = shown->highNorm();
  minWeight = shown->lowNorm();
  meanLevel = shown->meanNormalizedWeight();
}

double WeightView::weightValueAtEvent(MatrixEvent* event) {
  const Weight* w = plottedWeight();
  if (!w) return 0;
  return deformationFactor != 0 ? w->splineAtDeformation(event, deformationFactor)
                                : w->splineAt(event);
}

void WeightView::drawDim1() {
  // The cubic segments are built from the norm weights and know nothing of deformation, so they
  // serve only when the factor is 0.
  if (deformationFactor == 0)
    drawDim1NoDeformation();
  else
    WeightyView::drawDim1();
}

// Height above the plot's base line: a norm weight of 0.7 with minWeight 0.2 and wOffset 0 gives
// 0.5. There must be a plotted weight; drawDim1NoDeformation checks that before it calls.
double WeightView::levelAt(std::uint32_t i) const {
  return plottedWeight()->normWeightAt(i) - minWeight + wOffset;
}

void WeightView::drawDim1NoDeformation() {
  Weight* w = plottedWeight();
  if (!w) return;
  const bool curve = lineWidth != 0 && !usePS && shouldDrawSplines;
  // Segments wholly outside the exposed part are left out; the data range
  // exposed, with a pixel to spare for the line's width.
  const double lo = inverseTransformation.map(QPointF(exposed().x - lineWidth - 1, 0)).x();
  const double hi = inverseTransformation.map(QPointF(exposed().maxX() + lineWidth + 1, 0)).x();
  QPainterPath path, bottomPath;
  // The curve starts at the left edge at the level of weight 1, and the last segment returns to
  // that level at the right edge. With minWeight 0.2 and wOffset 0 both ends lie at 0.8.
  QPointF previous(0, 1 - minWeight + wOffset);
  bool drawn = false;  // whether the path ends at previous
  auto segmentTo = [&](QPointF to) {
    const double x0 = previous.x(), x = to.x();
    const bool finite = std::isfinite(to.y()) && std::isfinite(x);
    if (curve && finite && std::isfinite(previous.y()) && std::max(x0, x) >= lo &&
        std::min(x0, x) <= hi) {
      if (!drawn) path.moveTo(toView(x0, previous.y()));
      // Control points at the thirds, each at the height of its nearer end, make the curve flat at
      // every event. From (0, 0.2) to (3, 0.8) they are (1, 0.2) and (2, 0.8).
      const double third = (x - x0) / 3;
      path.cubicTo(toView(x0 + third, previous.y()), toView(x - third, to.y()), toView(x, to.y()));
      drawn = true;
    } else {
      drawn = false;
    }
    // Moves on even when the segment was left out, so the next one starts from its true neighbour;
    // a value that is not finite therefore leaves a gap on both sides.
    previous = to;
  };
  const std::uint64_t n = w->count();
  for (std::uint32_t i = 0; i < n; ++i) {
    const double x = w->eventAt(i)->coordinate(0) - minX;
    const double y = levelAt(i);
    // Comes before the test for exposure, because an event outside the exposed part can still be
    // the end of a segment that crosses it.
    segmentTo({x, y});
    if (x < lo || x > hi || !std::isfinite(y)) continue;
    if (radius != 0) drawCircleAtXY(x, y);
    bottomPath.moveTo(toView(x, 0));
    bottomPath.lineTo(toView(x, y));
  }
  segmentTo({width, 1 - minWeight + wOffset});
  strokePath(path, lineColor(), lineWidth);
  if (shouldDrawLines) strokePath(bottomPath, lineColor(), lineWidth);
}

void WeightView::customDrawDim1() {
  Weight* w = plottedWeight();
  if (!w) return;
  const std::uint64_t n = w->count();
  for (std::uint32_t i = 0; i < n; ++i) {
    const MatrixEvent* e = w->eventAt(i);
    // The circle sits at the deformed spline value, not at levelAt, which ignores the deformation.
    drawCircleAtXY(e->coordinate(0) - minX,
                   w->splineAtDeformation(e, deformationFactor) - minWeight + wOffset);
  }
}

void WeightView::customDrawDim2() {
  Weight* w = plottedWeight();
  if (!w) return;
  const std::uint64_t n = w->count();
  for (std::uint32_t i = 0; i < n; ++i) {
    const MatrixEvent* e = w->eventAt(i);
    // The fill value falls as the weight rises: with minWeight 0.2 and a scale factor of 1.25, a
    // norm weight of 0.2 gives 1 and a norm weight of 1 gives 0.
    drawCircleAtXYFillColor(e->coordinate(0) - minX, e->coordinate(1) - minY,
                            1 - (w->normWeightAt(i) - minWeight) * weightScaleFactor);
  }
}
