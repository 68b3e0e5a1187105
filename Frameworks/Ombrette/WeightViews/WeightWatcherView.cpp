/*
 * Plots the combined value of a weight watcher within the drawing sequence of WeightyView. On a
 * draw, setCustomValues() makes the watcher the plotted object and gathers ranges and mean from
 * its weights; the base class then samples weightValueAtEvent() for the curve or field, and the
 * custom methods add a circle per event.
 */
#include "Frameworks/Ombrette/WeightViews/WeightWatcherView.h"

#include <algorithm>

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(WeightWatcherView, WeightyView, 0, [](ns::Class& c) {
  NS_OPERATION(c, "displayWeightWatcher:", &WeightWatcherView::displayWeightWatcher);
})

void WeightWatcherView::displayWeightWatcher(WeightWatcher* watcher) {
  // Null keeps the watcher given before and just asks for a redraw.
  if (watcher) myWeightWatcher = watcher;
  setNeedsDisplay();
}

// The watcher is the plotted object only while it is drawn.
void WeightWatcherView::drawRect(const ns::Rect& dirty) {
  WeightyView::drawRect(dirty);
  setTheWeight(nullptr);
}

void WeightWatcherView::setCustomValues() {
  WeightWatcher* ww = myWeightWatcher.get();
  // Set before the early return, so that without a watcher weightCount() gives 0 and drawRect()
  // stops after the background.
  setTheWeight(ww);
  const std::int64_t n = ww ? static_cast<std::int64_t>(ww->count()) : 0;
  if (n == 0) return;
  const bool product = ww->isProduct();
  bool hasY = false;
  meanLevel = product ? 1 : 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const Weight* w = ww->weightObjectAt(i);
    const double b = ww->baryWeightAt(i), t = ww->toleranceAt(i);
    const double hi = ww->highNormAt(i) * b, lo = ww->lowNormAt(i) * b;
    // The tolerance widens the range on both sides: coordinates 0 to 4 with tolerance 0.5 give
    // -0.5 to 4.5.
    const double x0 = w->minCoordinate(0) - t, x1 = w->maxCoordinate(0) + t;
    minX = i == 0 ? x0 : std::min(minX, x0);
    maxX = i == 0 ? x1 : std::max(maxX, x1);
    if (w->dimension() > 1) {
      const double y0 = w->minCoordinate(1) - t, y1 = w->maxCoordinate(1) + t;
      // The first weight with a second dimension need not be entry 0, so hasY rather than i tells
      // when to start the range.
      minY = hasY ? std::min(minY, y0) : y0;
      maxY = hasY ? std::max(maxY, y1) : y1;
      hasY = true;
    }
    // High norms of 1 with factors 2 and 3 give a maximum of 5 by sum and 6 by product.
    maxWeight = i == 0 ? hi : product ? maxWeight * hi : maxWeight + hi;
    minWeight = i == 0 ? lo : product ? minWeight * lo : minWeight + lo;
    const double m = b * w->meanNormalizedWeight();
    meanLevel = product ? meanLevel * m : meanLevel + m;
  }
}

double WeightWatcherView::weightValueAtEvent(MatrixEvent* event) {
  return myWeightWatcher ? myWeightWatcher->weightSumAt(event) : 0;
}

void WeightWatcherView::customDrawDim1() {
  WeightWatcher* ww = myWeightWatcher.get();
  for (std::int32_t i = 0; ww && i < static_cast<std::int32_t>(ww->count()); ++i) {
    const Weight* w = ww->weightObjectAt(i);
    for (std::uint32_t k = 0; k < w->count(); ++k) {
      const MatrixEvent* e = w->eventAt(k);
      // The height is the combined value at the event, not the weight's own, so the circle lies on
      // the curve.
      drawCircleAtXY(e->coordinate(0) - minX, ww->weightSumAt(e) - minWeight + wOffset);
    }
  }
}

void WeightWatcherView::customDrawDim2() {
  WeightWatcher* ww = myWeightWatcher.get();
  for (std::int32_t i = 0; ww && i < static_cast<std::int32_t>(ww->count()); ++i) {
    const Weight* w = ww->weightObjectAt(i);
    // Events of another space have coordinates that don't belong to the plotted axes.
    if (w->space() != ww->space()) continue;
    for (std::uint32_t k = 0; k < w->count(); ++k) {
      const MatrixEvent* e = w->eventAt(k);
      drawCircleAtXYFillColor(e->coordinate(0) - minX, e->coordinate(1) - minY,
                              1 - (ww->weightSumAt(e) - minWeight) * weightScaleFactor);
    }
  }
}
