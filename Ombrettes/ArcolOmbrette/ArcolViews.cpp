/*
 * Takes in a motif or a weight list by deep copy, asks for a redraw, and leaves the painting to
 * two overrides. calcDrawSize sets the extent of the plot and ends with setTransformations;
 * drawContent then maps each point through toView or the circle calls, so it relies on the
 * transformations being current. The pitch settings change how a motif is mapped, not the stored
 * copy.
 */
#include "Ombrettes/ArcolOmbrette/ArcolViews.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Frameworks/OmbrinoAnalysis/KernelHeap.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"

NS_REGISTER_CLASS_WITH(ArcolMotifView, WeightyView, 0, [](ns::Class& c) {
  NS_OPERATION(c, "takePitchSpanFrom:", &ArcolMotifView::takePitchSpanFrom);
  NS_OPERATION(c, "takePitchLowFrom:", &ArcolMotifView::takePitchLowFrom);
  NS_OPERATION(c, "setPitchSpanTo:", &ArcolMotifView::setPitchSpanTo);
  NS_OPERATION(c, "setPitchLowTo:", &ArcolMotifView::setPitchLowTo);
  NS_OPERATION(c, "doMotifRedraw:", &ArcolMotifView::doMotifRedraw);
})

NS_REGISTER_CLASS_WITH(ArcolWeightView, WeightyView, 0, [](ns::Class& c) {
  NS_OPERATION(c, "doWeightRedraw:", &ArcolWeightView::doWeightRedraw);
})

namespace {

// With n 0 the source is not read, so it may be null then. T must be plain data, since the bytes
// are copied without constructors.
template <class T>
T* copied(const T* from, std::uint64_t n) {
  T* to = kernel::allocate<T>(n);
  if (n) std::memcpy(to, from, n * sizeof(T));
  return to;
}

void show(QLineEdit* field, double v) {
  if (field) field->setText(QString::fromStdString(ns::format("%g", v)));
}

// Checks respondsTo before performing by name, and gives nothing if the answer is no Number; the
// take methods then leave their setting alone.
std::optional<double> doubleValueOf(ns::Object* sender) {
  if (!sender || !sender->respondsTo("doubleValue")) return std::nullopt;
  const ns::Ref<ns::Object> answer = sender->perform("doubleValue");
  if (auto* n = ns::as<ns::Number>(answer.get())) return n->doubleValue();
  return std::nullopt;
}

// A side of the drawing: its magnitude, 1 for 0.
double side(double v) {
  v = std::fabs(v);
  // NaN differs from 0, so it needs its own test to become 1 as well; -12 gives 12.
  return v != 0 && !std::isnan(v) ? v : 1;
}

}  // namespace

// --- the motif --------------------------------------------------------------

void ArcolMotifView::displayMotif(M2DMotif motif) {
  // The plain copy still points at the caller's array. M2D_comp must be replaced before the owner
  // gets the struct, or both would hold the same memory.
  M2DMotif copy = motif;
  copy.M2D_comp = copied(motif.M2D_comp, motif.M2D_comp ? motif.length : 0);
  // A null array with a length above 0 would otherwise be read by drawContent.
  if (!motif.M2D_comp) copy.length = 0;
  theMotif = M2DMotifOwner(copy);
  show(fields_.content, copy.content);
  show(fields_.presence, copy.presence);
  show(fields_.weight, copy.weight);
  if (copy.length > 0)
    show(fields_.onset, copy.M2D_comp[0].E);
  else if (fields_.onset)
    fields_.onset->clear();
  setNeedsDisplay();
}

void ArcolMotifView::takePitchSpanFrom(ns::Object* sender) {
  if (const auto v = doubleValueOf(sender)) setPitchSpanTo(*v);
}

void ArcolMotifView::takePitchLowFrom(ns::Object* sender) {
  if (const auto v = doubleValueOf(sender)) setPitchLowTo(*v);
}

void ArcolMotifView::setPitchSpanTo(double span) {
  pitchSpan = span;
  setNeedsDisplay();
}

void ArcolMotifView::setPitchLowTo(double low) {
  pitchLow = low;
  setNeedsDisplay();
}

// An empty motif keeps the earlier size. A missing span field, or one without a number, counts as
// 0 and so gives width 1; a field of "4" with pitchSpan 128 gives 4 by 128.
void ArcolMotifView::calcDrawSize() {
  if (theMotif->length == 0) return;
  const double span =
      fields_.span ? ns::strtodC(fields_.span->text().toUtf8().constData(), nullptr) : 0;
  width = side(span);
  height = side(pitchSpan);
  setTransformations();
}

void ArcolMotifView::drawContent() {
  const M2DMotif& m = theMotif.get();
  if (m.length == 0) return;
  const double E0 = m.M2D_comp[0].E;
  // With E0 2 and pitchLow 60, the point (3.5, 64) is mapped from (1.5, 4).
  auto at = [&](std::uint64_t i) {
    return toView(m.M2D_comp[i].E - E0, m.M2D_comp[i].H - pitchLow);
  };
  // The line comes before the circles so that they lie on top of it; a single point has nothing to
  // join.
  if (lineWidth != 0 && m.length > 1 && !usePS) {
    QPainterPath path(at(0));
    for (std::uint64_t i = 1; i < m.length; ++i) path.lineTo(at(i));
    strokePath(path, Qt::lightGray, lineWidth);
  }
  if (radius != 0)
    for (std::uint64_t i = 0; i < m.length; ++i)
      drawCircleAtXY(m.M2D_comp[i].E - E0, m.M2D_comp[i].H - pitchLow);
}

// --- the weight list ----------------------------------------------------------

void ArcolWeightView::displayWeightList(M2DWeightList list) {
  const std::uint64_t n = list.M2D_wP ? list.length : 0;
  theWeightList = M2DWeightListOwner(M2DWeightList{copied(list.M2D_wP, n), n});
  setNeedsDisplay();
}

void ArcolWeightView::calcDrawSize() {
  const M2DWeightList& list = theWeightList.get();
  // m starts at 1, so the scale factor below is at most 1 and its division is never by 0.
  double w = 0, h = 0, m = 1;
  for (std::uint64_t i = 0; i < list.length; ++i) {
    w = std::max(w, list.M2D_wP[i].E);
    h = std::max(h, list.M2D_wP[i].H);
    m = std::max(m, list.M2D_wP[i].weight);
  }
  minX = minY = 0;
  maxX = w;
  maxY = h;
  // The margin is one mean step: four points reaching E 8 give 8 + 8 / 4 = 10. An extent without
  // positive values becomes 1, so the plot never has a zero side.
  width = w > kLargest ? kLargest : w > 0 ? w + w / double(list.length) : 1;
  height = h > kLargest ? kLargest : h > 0 ? h * 1.1 : 1;
  weightScaleFactor = 1 / m;
  setTransformations();
}

void ArcolWeightView::drawContent() {
  const M2DWeightList& list = theWeightList.get();
  for (std::uint64_t i = 0; i < list.length; ++i) {
    const M2DWeightPoint& p = list.M2D_wP[i];
    if (lineWidth != 0 && !usePS) {
      QPainterPath line(toView(p.E, 0));
      line.lineTo(toView(p.E, p.H));
      strokePath(line, lineColor(), lineWidth);
    }
    // With a largest weight of 4 the factor is 0.25, so weight 4 passes 0, weight 2 passes 0.5 and
    // weight 0 passes 1.
    if (radius != 0) drawCircleAtXYFillColor(p.E, p.H, 1 - p.weight * weightScaleFactor);
  }
}
