/*
 * Gives the value types for points, sizes and rectangles, with the arithmetic on them. A Rect
 * stores an origin and a size whose parts may be negative; the min, max, width and height
 * accessors straighten that out, and the tests and combinations are built on those accessors, not
 * on the raw fields. Nothing here changes a value in place: the combining methods answer new
 * rectangles.
 */
#pragma once
// Plain geometric values in points, as the logic uses them (one pixel is one point).

#include <algorithm>
#include <cmath>

namespace lw {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

  // Compares the stored fields, so {10, 0, -10, 5} and {0, 0, 10, 5} cover the same area yet are
  // unequal.
  bool operator==(const Rect&) const = default;

  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return std::fabs(size.width); }
  double height() const { return std::fabs(size.height); }
  Point center() const { return {midX(), midY()}; }
  bool isEmpty() const { return size.width == 0 || size.height == 0; }

  // The low edges belong to the rectangle and the high edges do not, so a point on the border of
  // two adjoining rectangles lies in just one.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
  }
  // Strict comparisons: rectangles that merely share an edge do not intersect.
  bool intersects(const Rect& r) const {
    return minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() && r.minY() < maxY();
  }
  // The overlapping part; an empty rectangle at the origin when they do not overlap.
  Rect intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // An empty rectangle still counts: joining Rect() with {10, 10, 5, 5} gives {0, 0, 15, 15}.
  Rect unionWith(const Rect& r) const {
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // Negative amounts grow the rectangle. An inset beyond half the width leaves a negative size:
  // width 10 inset by 6 stores -2.
  Rect insetBy(double dx, double dy) const { return {minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy}; }
  Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  double area() const { return width() * height(); }
};

}  // namespace lw
