// What the bar, scatter and line drawers share: the omitted-point test, the 3-D
// displacement, and a series' mean and regression lines and category label, which
// every drawer draws after its points.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "devices/canvas.h"
#include "document/document.h"
#include "layout/chart.h"
#include "layout/series.h"
#include "platform/numeric.h"

namespace drawer_parts {

// Below the category label of bar and line charts: one twelfth of the y range; scatter
// charts put it a tenth below, clear of the markers.
constexpr double BAR_LINE_LABEL_DROP = 1.0 / 12.0;
constexpr double SCATTER_LABEL_DROP = 0.1;

// OMIT_VALUE is neither zero nor NaN, so a float equals it exactly when its bits are
// its bits; comparing the bits as integers is the cheaper test.
inline bool omitted(float v) {
  return std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(OMIT_VALUE);
}

// A point with an omitted coordinate draws nothing and breaks a line.
inline bool skipped(const Point& p) {
  return omitted(p.x) || omitted(p.y) || omitted(p.z);
}

// A point moved along the depth axis by its z, in chart units. The depth in pixels and
// the divisions by the scale factors are floats; the 0.15 and 0.2 factors and the sums
// are doubles, narrowed only at the end.
struct Displaced {
  float x, y;   // the displaced point
  float floor;  // the displaced zero level under it
};

inline Displaced displace(const Chart& chart, const Point& p) {
  float depth = p.z * chart.z_pixels_per_unit;
  float across = depth / chart.x_pixels_per_unit;
  float up = depth / chart.y_pixels_per_unit;
  double dx = 0.15 * across;
  double dy = 0.2 * up;
  return {narrow_to_float(p.x + dx), narrow_to_float(p.y + dy), narrow_to_float(dy)};
}

// The solid line joining the displaced zero level to the displaced point.
void draw_drop_line(Canvas& canvas, const Chart& chart, const Displaced& d);

// Regression and mean lines, in the fixed order: foreground pixels only. They are
// worked out only when one of them is shown.
void draw_series_lines(Canvas& canvas, const Chart& chart, const Series& series);

// The text of the series' category label, or null when it draws none (an absent or
// empty title draws nothing).
const std::string* label_text(const Chart& chart, const Series& series);

// The category label under the series; it clears the box under its text first.
void draw_label(Canvas& canvas, const Chart& chart, const Series& series, double label_drop);

// The series lines, then the category label.
void draw_lines_and_label(Canvas& canvas, const Chart& chart, const Series& series,
                          double label_drop);

}  // namespace drawer_parts
