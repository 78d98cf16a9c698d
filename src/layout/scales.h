// Scales and mapping: the axis ranges chosen from the data, the pixels-per-unit
// factors, the mapping from chart units to device pixels, the plot boxes and the
// number formatting of the prompts. Reads and writes the chart document's ranges.
#pragma once

#include <climits>
#include <cmath>
#include <string>

#include "devices/graphics.h"
#include "document/document.h"
#include "layout/chart.h"
#include "platform/numeric.h"

// The plot box for a display box (layout space 1.2 x 0.8 units, 0.1 margins).
Box compute_plot_box(const Box& display);
// The plot box grown by one character cell (charbox x2-x1+1 by y2-y1+1) on every side.
Box compute_outer_plot_box(const Box& plot, const Box& charbox);

// Sets the chart's plot box and outer plot box for a surface (display start-up).
void place_plot_boxes(Chart& chart, const Box& display, const Box& charbox);

// Sets MINX..YINC and the z range from data extremes (lows <= 0 <= highs), then
// computes the scale factors. A non-finite extreme counts as 0 and every result stays
// within the float range, so the ranges are always finite.
void automatic_scaling(Chart& chart, double x_low, double y_low, double x_high, double y_high,
                       double z_low, double z_high);

// Pixels per unit from the ranges and the plot box (32-bit float arithmetic). A range
// of zero width (or a factor that would be infinite) gives the factor 0.
void compute_scale_factors(Chart& chart);

// The increment 10^(floor(log10(6 * (high - low))) - 1), the difference and product in
// floats, the rest in doubles; stored as a float. 0 when high - low is not a positive
// finite float range (callers must not step by it).
float increment_for_range(float low, float high);

// Formats v with enough decimals for `digits` significant digits ("%.<d>f").
std::string format_number(double v, int digits);

// Chart units to device pixels (floats). Inline: every bar and line end comes here.
inline void map_to_device(const Chart& chart, float x, float y, float& device_x, float& device_y) {
  device_x = (x - chart.doc.MINX) * chart.x_pixels_per_unit + static_cast<float>(chart.plot_box.x1);
  device_y = (y - chart.doc.MINY) * chart.y_pixels_per_unit + static_cast<float>(chart.plot_box.y1);
}

// Truncates a device coordinate toward zero, saturating at the int range (NaN gives
// the lowest int), so no input can overflow.
inline int to_pixel(double v) {
  // Inside the int range (nearly always) plain truncation gives the same int.
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
  return std::isnan(v) ? INT_MIN : truncate_saturated(v);
}
