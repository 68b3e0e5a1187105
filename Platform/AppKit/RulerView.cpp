/*
 * Draws a ruler's marks at a distance that suits the client view's scale. marks() converts the
 * chosen unit to pixels and steps the distance through the unit's cycles; drawRect() lays ticks at
 * that distance from the client's origin, which moves with scrolling. The unit table is shared by
 * all rulers, so registering a name again affects those using it when they next draw.
 */
#include "Platform/AppKit/RulerView.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>

#include "Platform/AppKit/ScrollView.h"

namespace ns {

NS_REGISTER_CLASS_FULL(RulerView, "NSRulerView", CustomView, 0, NS_FACTORY(RulerView), NS_NO_SETUP)

namespace {

std::map<std::string, RulerUnit>& units() {
  static std::map<std::string, RulerUnit> table{
      {"Points", {"pt", 1, {2, 5}, {0.5}}},
      {"Inches", {"in", 72, {2}, {0.5}}},
      {"Centimeters", {"cm", 72 / 2.54, {2}, {0.5, 0.2}}},
      {"Picas", {"pc", 12, {2}, {0.5}}},
  };
  return table;
}

// Marks closer than this many pixels combine, farther ones subdivide.
constexpr double closest = 5, widest = 50;

// The usable factors of a cycle: above 1 stepping up, below 1 stepping down.
std::vector<double> usable(const std::vector<double>& cycle, bool up, double fallback) {
  // Other factors are dropped so that each step really grows or shrinks the distance. The fallback
  // keeps the result from being empty, which the modulo in marks() relies on.
  std::vector<double> out;
  for (double f : cycle)
    if (std::isfinite(f) && (up ? f > 1 : f > 0 && f < 1)) out.push_back(f);
  if (out.empty()) out.push_back(fallback);
  return out;
}

}  // namespace

RulerView::RulerView(ScrollView* scrollView, Orientation o)
    : scrollView_(scrollView), orientation_(o) {}

void RulerView::
    registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
        const std::string& name, const std::string& abbreviation, double pointsPerUnit,
        std::vector<double> stepUp, std::vector<double> stepDown) {
  const double factor = std::isfinite(pointsPerUnit) && pointsPerUnit > 0 ? pointsPerUnit : 1;
  units()[name] = {abbreviation, factor, std::move(stepUp), std::move(stepDown)};
}

std::optional<RulerUnit> RulerView::unitNamed(const std::string& name) {
  auto it = units().find(name);
  if (it == units().end()) return std::nullopt;
  return it->second;
}

void RulerView::setClientView(View* v) {
  clientView_ = v;
  setNeedsDisplay();
}

void RulerView::setOriginOffset(double offset) {
  originOffset_ = std::isfinite(offset) ? offset : 0;
  setNeedsDisplay();
}

void RulerView::setMeasurementUnits(const std::string& name) {
  if (!unitNamed(name)) return;
  unitName_ = name;
  setNeedsDisplay();
}

double RulerView::clientScale() const {
  const View* client = clientView_.get();
  if (!client) return 1;
  const QTransform t = client->boundsTransform();
  // The absolute value gives a flipped axis its plain scale.
  const double s = std::abs(orientation_ == Orientation::Horizontal ? t.m11() : t.m22());
  return std::isfinite(s) && s > 0 ? s : 1;
}

RulerView::Marks RulerView::marks() const {
  const RulerUnit unit = unitNamed(unitName_).value_or(RulerUnit{});
  const std::vector<double> up = usable(unit.stepUpCycle, true, 10);
  const std::vector<double> down = usable(unit.stepDownCycle, false, 0.1);
  Marks m{unit.pointsPerUnit * clientScale(), 1};
  // Each round moves the distance by a factor of at least the closest usable
  // one, so a bounded number of rounds reaches any finite scale.
  for (std::size_t i = 0; m.pixels < closest && i < 4096; ++i) {
    const double f = up[i % up.size()];
    m = {m.pixels * f, m.units * f};
  }
  for (std::size_t i = 0; m.pixels > widest && i < 4096; ++i) {
    const double f = down[i % down.size()];
    // Stops rather than go below the limit that the first loop ensures.
    if (m.pixels * f < closest) break;
    m = {m.pixels * f, m.units * f};
  }
  if (!(m.pixels >= 1)) m.pixels = 1;  // never closer than a device pixel
  return m;
}

void RulerView::drawRect(const Rect& dirty) {
  QPainter* p = painter();
  if (!p) return;
  const Rect b = bounds();
  p->fillRect(QRectF(b.x, b.y, b.width, b.height), QColor(235, 235, 235));
  p->setPen(QPen(Qt::black, 0));
  const bool horizontal = orientation_ == Orientation::Horizontal;
  const Marks m = marks();
  // The client's origin in the ruler: scrolled by the visible part.
  double scrolled = 0;
  if (ScrollView* s = scrollView_.get()) {
    const Rect visible = s->documentVisibleRect();
    scrolled = horizontal ? visible.x : visible.y;
  }
  // The offset is in client units and needs the scale: offset 10 at scale 2, scrolled by 50, gives
  // -30.
  const double origin = originOffset_ * clientScale() - scrolled;
  const double from = horizontal ? dirty.x : dirty.y;
  const double to = horizontal ? dirty.maxX() : dirty.maxY();
  const double length = horizontal ? b.height : b.width;
  // Starts at the last mark at or before the dirty area: with origin -30, distance 36 and from
  // 100, floor(130 / 36) is 3 and at becomes 78.
  double at = origin + std::floor((from - origin) / m.pixels) * m.pixels;
  for (long n = 0; at <= to && n < 1 << 20; at += m.pixels, ++n) {
    // Rounding absorbs the error that repeated addition leaves in at. Counting from the origin
    // keeps the long ticks on the same marks whichever part is redrawn.
    const long index = std::lround((at - origin) / m.pixels);
    const double tick = index % 10 == 0 ? length : index % 5 == 0 ? length / 2 : length / 4;
    if (horizontal)
      p->drawLine(QPointF(at, b.height - tick), QPointF(at, b.height));
    else
      p->drawLine(QPointF(b.width - tick, at), QPointF(b.width, at));
  }
}

}  // namespace ns
