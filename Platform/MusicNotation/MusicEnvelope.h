#pragma once
// An envelope of a score: break points (x, y, smoothing) in rising x, with
// an optional stick point, where a sounding note holds until it ends.
// Immutable once made; notes and variables share it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Object.h"

namespace ns {

class MusicEnvelope : public Object {
  NS_CLASS(MusicEnvelope)
 public:
  struct Point {
    double x = 0;
    double y = 0;
    std::optional<double> smoothing;
  };

  MusicEnvelope() = default;
  // The points must not go back in x; the stick point is a point's index.
  MusicEnvelope(std::vector<Point> points, std::optional<std::size_t> stickPoint);

  const std::vector<Point>& points() const { return points_; }
  const std::optional<std::size_t>& stickPoint() const { return stickPoint_; }

  // The y of that x: the first y before the first point, the last after the
  // last, linear between two points (the later of points with equal x).
  double lookupYForX(double x) const;

  // The envelope as a score file writes it: "[(0,0)(0.1,1)|(0.3,0)]".
  std::string description() const override;

 private:
  std::vector<Point> points_;
  std::optional<std::size_t> stickPoint_;
};

}  // namespace ns
