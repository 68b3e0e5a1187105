#pragma once
// Points, sizes and rectangles in view coordinates (NSPoint, NSSize, NSRect):
// doubles, y growing downward as in the flipped views the workbench uses.

namespace ns {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  bool containsRect(const Rect& r) const {
    return r.x >= x && r.y >= y && r.maxX() <= maxX() && r.maxY() <= maxY();
  }
  bool containsPoint(const Point& p) const {
    return p.x >= x && p.y >= y && p.x < maxX() && p.y < maxY();
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ns
