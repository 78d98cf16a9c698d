// Geometry shared by the SVG and PDF writers: where a recording's pixels, lines,
// patterns and text lie in the picture's own units (one unit a pixel, origin top left,
// y downward).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "devices/vector_picture.h"

namespace vector_picture {

// A point in picture units.
struct Point {
  double x = 0, y = 0;
};

// The centre of pixel x, y of a display `height` pixels high.
inline Point pixel_centre(int x, int y, int height) {
  return {x + 0.5, height - y - 0.5};
}

// The rectangle a box of pixels covers: left, top, width, height.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};
inline Rect pixel_rect(const Box& b, int height) {
  return {double(b.x1), double(height - 1 - b.y2), double(b.x2 - b.x1 + 1),
          double(b.y2 - b.y1 + 1)};
}

// A line style's on and off lengths in pixels along the line, starting with the first
// pixel's; empty for a solid line. Always an even count (ending with an off length,
// which may be 0).
std::vector<int> dash_runs(LineStyle line_style);

// A line (pixel centres at its ends) as a stroke from end to end: for a dashed line
// the ends move out by half a pixel step, so that each pixel's part of the line is
// one step long and the dashes fall on the pixels the line style draws; `step` is the
// length of that step in picture units (1 for a solid line, whose square caps do the
// same).
struct Stroke {
  Point from, to;
  double step = 1;
  bool dashed = false;
};
Stroke line_stroke(const Segment& line, LineStyle line_style, int height);

// An ellipse arc in picture units; angles in radians counterclockwise as seen.
struct EllipseShape {
  Point centre;
  double rx = 0, ry = 0;
  double start = 0, sweep = 0;  // sweep 0 < sweep <= 2 pi
  bool full = false;
};
EllipseShape ellipse_shape(const EllipseArc& arc, int height);

// Where the text of an item goes: the origin of its first cell and the angle (degrees,
// clockwise as seen, a multiple of 90) of its direction of writing; in that frame the
// characters sit on the baseline y = -baseline, character i's glyph starting at
// x = i * cell_width + glyph_offset.
struct TextPlace {
  Point origin;
  int angle = 0;
};
TextPlace text_place(const Item& item, int height);

// The outline of a region's pixels as polygons (each a closed list of corners) when
// it is one run per row on neighbouring rows, smoothed so that the corners of its
// pixel steps become straight edges no more than `tolerance` from them; false when
// the region has another shape (then its runs are drawn as rectangles).
bool region_outline(const std::vector<Span>& spans, int height, double tolerance,
                    std::vector<Point>& polygon);

}  // namespace vector_picture
