/*
 * Converts recorded pixel geometry into picture units for the writers: pixel centres for line ends
 * and ellipse centres, dash lengths from the 16-bit line-style masks, arc angles from tenths of a
 * degree to radians, and text origins for each quarter turn. It also builds outlines of filled
 * regions, whose stair-step sides are thinned by a recursive Douglas-Peucker pass.
 */
#include "devices/vector_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vector_picture {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Douglas-Peucker: the corners of points[first..last] that stay, after `first`, up to
// and including `last`.
void simplify(const std::vector<Point>& points, size_t first, size_t last, double tolerance,
              std::vector<Point>& out) {
  // Each inner point's distance from the chord a-b is the cross product over the chord's length;
  // when a and b coincide, its distance from a is used instead.
  const Point a = points[first], b = points[last];
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  double worst = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const double d = length > 0
                         ? std::fabs(dy * (points[i].x - a.x) - dx * (points[i].y - a.y)) / length
                         : std::hypot(points[i].x - a.x, points[i].y - a.y);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  // The farthest point splits the range and both halves recurse; each call pushes only its last
  // point, so the split point appears once. Example: (0,0),(0,1),(1,1) with tolerance 0.5: (0,1)
  // lies 0.707 from the chord, so it stays.
  if (worst > tolerance) {
    simplify(points, first, at, tolerance, out);
    simplify(points, at, last, tolerance, out);
  } else {
    out.push_back(b);
  }
}

std::vector<Point> simplified(const std::vector<Point>& points, double tolerance) {
  std::vector<Point> out;
  if (points.empty()) return out;
  out.push_back(points.front());
  // simplify never pushes its first point, so the front is pushed here; a single point comes back
  // alone.
  if (points.size() > 1) simplify(points, 0, points.size() - 1, tolerance, out);
  return out;
}

}  // namespace

std::vector<int> dash_runs(LineStyle line_style) {
  std::vector<int> runs;
  const int style = static_cast<int>(line_style);
  // Styles outside 0..8 read no mask and give an empty list, as for a solid line.
  if (style < 0 || style > 8) return runs;
  const unsigned mask = FG_LINE_STYLE_MASKS[style];
  if (mask == 0xFFFF) return runs;
  bool on = true;
  int length = 0;
  // Walking from bit 15 down, each change of bit closes a run. Example: 0xF0F0 gives 4, 4, 4, 4; a
  // mask starting with a 0 bit gives a first on length of 0.
  for (int bit = 15; bit >= 0; --bit) {
    const bool b = ((mask >> bit) & 1u) != 0;
    if (b == on) {
      ++length;
      continue;
    }
    runs.push_back(length);
    on = b;
    length = 1;
  }
  runs.push_back(length);
  // An odd count ends on an on run, so a zero off run keeps the list in pairs.
  if (runs.size() % 2 != 0) runs.push_back(0);
  return runs;
}

Stroke line_stroke(const Segment& line, LineStyle line_style, int height) {
  Stroke s;
  s.from = pixel_centre(line.x1, line.y1, height);
  s.to = pixel_centre(line.x2, line.y2, height);
  s.dashed = !dash_runs(line_style).empty();
  const double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
  // Dividing by the larger of |dx| and |dy| gives one unit step per pixel the line passes; step is
  // that unit's length, e.g. √2 for a diagonal.
  const double steps = std::max(std::fabs(dx), std::fabs(dy));
  // A zero-length line keeps step 1 and its ends unmoved.
  if (steps == 0) return s;
  const double ux = dx / steps, uy = dy / steps;
  s.step = std::hypot(ux, uy);
  if (s.dashed) {
    s.from = {s.from.x - ux / 2, s.from.y - uy / 2};
    s.to = {s.to.x + ux / 2, s.to.y + uy / 2};
  }
  return s;
}

EllipseShape ellipse_shape(const EllipseArc& arc, int height) {
  EllipseShape e;
  e.centre = pixel_centre(arc.x, arc.y, height);
  e.rx = std::fabs(static_cast<double>(arc.x_radius));
  e.ry = std::fabs(static_cast<double>(arc.y_radius));
  // The sweep is in tenths of a degree, taken in 64 bits so the difference cannot overflow; a
  // negative sweep wraps into 0..3599, e.g. start 3000 and end 600 give -2400, then 1200.
  int64_t sweep = static_cast<int64_t>(arc.end_angle) - arc.start_angle;
  if (sweep < 0) sweep = (sweep % 3600 + 3600) % 3600;
  e.full = sweep >= 3600;
  if (e.full) sweep = 3600;
  e.start = static_cast<double>(arc.start_angle % 3600) * kPi / 1800.0;
  e.sweep = static_cast<double>(sweep) * kPi / 1800.0;
  return e;
}

TextPlace text_place(const Item& item, int height) {
  const int x = item.box.x1, y = item.box.y1;
  // Device rows are flipped with height - y; each quarter turn takes its own corner of the pixel
  // at box.x1, box.y1 as the origin.
  switch (item.rotation) {
    case 1:
      return {{x + 1.0, double(height - y)}, -90};
    case 2:
      return {{x + 1.0, double(height - 1 - y)}, 180};
    case 3:
      return {{double(x), double(height - 1 - y)}, 90};
    default:
      return {{double(x), double(height - y)}, 0};
  }
}

bool region_outline(const std::vector<Span>& spans, int height, double tolerance,
                    std::vector<Point>& polygon) {
  polygon.clear();
  if (spans.empty()) return false;
  for (size_t i = 1; i < spans.size(); ++i) {
    const Span &a = spans[i - 1], &b = spans[i];
    // A gap between rows or two runs that do not overlap gives up. Example: 0..3 on row 5 and 5..8
    // on row 6 do not touch, so false.
    if (b.y != a.y + 1 || b.x1 > a.x2 || b.x2 < a.x1) return false;
  }
  // Left side from the bottom row up, right side from the top row down; each run's
  // side is a vertical edge from the bottom of its row to its top.
  std::vector<Point> left, right;
  for (const Span& s : spans) {
    left.push_back({double(s.x1), double(height - s.y)});
    left.push_back({double(s.x1), double(height - s.y - 1)});
  }
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    right.push_back({double(it->x2 + 1), double(height - it->y - 1)});
    right.push_back({double(it->x2 + 1), double(height - it->y)});
  }
  // The two sides are simplified apart, so the corners at the first and last rows stay exact; the
  // polygon closes from the last right point back to the first left one.
  polygon = simplified(left, tolerance);
  const std::vector<Point> r = simplified(right, tolerance);
  polygon.insert(polygon.end(), r.begin(), r.end());
  return true;
}

}  // namespace vector_picture
