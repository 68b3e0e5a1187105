#include "Platform/MusicNotation/MusicEnvelope.h"

#include <algorithm>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Class.h"

namespace ns {

NS_REGISTER_CLASS(MusicEnvelope, Object, 0)

MusicEnvelope::MusicEnvelope(std::vector<Point> points, std::optional<std::size_t> stickPoint)
    : points_(std::move(points)), stickPoint_(stickPoint) {}

double MusicEnvelope::lookupYForX(double x) const {
  if (points_.empty()) return 0;
  if (x <= points_.front().x) return points_.front().y;
  if (x >= points_.back().x) return points_.back().y;
  // The first point beyond x; the one before it lies at or before x.
  const auto after = std::upper_bound(points_.begin(), points_.end(), x,
                                      [](double v, const Point& p) { return v < p.x; });
  const Point& b = *after;
  const Point& a = *(after - 1);
  return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

std::string MusicEnvelope::description() const {
  std::string out = "[";
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const Point& p = points_[i];
    out += format("(%.15g,%.15g", p.x, p.y);
    if (p.smoothing) out += format(",%.15g", *p.smoothing);
    out += ")";
    if (stickPoint_ == i && i + 1 < points_.size()) out += "|";
  }
  return out + "]";
}

}  // namespace ns
