// Scales and mapping: the axis ranges chosen from the data, the pixels-per-unit
// factors, the mapping from chart units to device pixels, the plot boxes and the
// number formatting of the prompts. Reads and writes the chart document's ranges.
#pragma once

#include <climits>
#include <cmath>
#include <string>

#include "devices/graphics.h"
#include "document/document.h"
#include "platform/numeric.h"

// Device box onto which the axis ranges are mapped, and the same box grown by one
// character cell on every side (clip box of chart lines and markers). Set once at
// start-up by display start-up.
extern Box plot_box;
extern Box outer_plot_box;

// The plot box for a display box (layout space 1.2 x 0.8 units, 0.1 margins).
Box compute_plot_box(const Box& display);
// The plot box grown by one character cell (charbox x2-x1+1 by y2-y1+1) on every side.
Box compute_outer_plot_box(const Box& plot, const Box& charbox);

// z range (not part of the file) and the three pixels-per-unit factors.
extern float z_minimum, z_maximum, z_increment;
extern float x_pixels_per_unit, y_pixels_per_unit, z_pixels_per_unit;

// Sets MINX..YINC and the z range from data extremes (lows <= 0 <= highs), then
// computes the scale factors. A non-finite extreme counts as 0 and every result stays
// within the float range, so the ranges are always finite.
void automatic_scaling(double x_low, double y_low, double x_high, double y_high, double z_low,
                       double z_high);

// Pixels per unit from the ranges and the plot box (32-bit float arithmetic). A range
// of zero width (or a factor that would be infinite) gives the factor 0.
void compute_scale_factors();

// The increment 10^(floor(log10(6 * (high - low))) - 1), the difference and product in
// floats, the rest in doubles; stored as a float. 0 when high - low is not a positive
// finite float range (callers must not step by it).
float increment_for_range(float low, float high);

// Formats v with enough decimals for `digits` significant digits ("%.<d>f").
std::string format_number(double v, int digits);

// Chart units to device pixels (floats). Inline: every bar and line end comes here.
inline void map_to_device(float x, float y, float& device_x, float& device_y) {
  device_x = (x - doc.MINX) * x_pixels_per_unit + static_cast<float>(plot_box.x1);
  device_y = (y - doc.MINY) * y_pixels_per_unit + static_cast<float>(plot_box.y1);
}

// Truncates a device coordinate toward zero, saturating at the int range (NaN gives
// the lowest int), so no input can overflow.
inline int to_pixel(double v) {
  // Inside the int range (nearly always) plain truncation gives the same int.
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
  return std::isnan(v) ? INT_MIN : truncate_saturated(v);
}

// Back to the start state (ranges left to the document, plot boxes left to display
// start-up); for tests.
void reset_scales();

// The plot box and outer plot box back to their start state (empty), as before
// display start-up.
void reset_plot_boxes();
