#include "layout/scales.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "document/document.h"
#include "platform/numeric.h"

namespace {

constexpr float FLOAT_LIMIT = std::numeric_limits<float>::max();

// A data extreme as scaling uses it: a non-finite one stands for no data (0), and the
// float range bounds it like every chart value.
double finite_extreme(double v) {
  if (!std::isfinite(v)) return 0.0;
  return saturate_to_float(v);
}

// One axis of automatic scaling, all in doubles. The increment is the stored float,
// widened again for the rounding of the ends.
void scale_axis(double low, double high, float& minimum, float& maximum, float& increment) {
  if (high == low) high = high + 1;
  double range = high - low;
  float inc = static_cast<float>(std::pow(10.0, std::floor(std::log10(6 * range)) - 1));
  // Only a range below the smallest float steps can underflow the increment.
  if (!(inc > 0)) inc = std::numeric_limits<float>::denorm_min();
  double widened = inc;
  increment = inc;
  minimum = saturate_to_float(std::floor(low / widened) * widened);
  maximum = saturate_to_float(std::ceil(high / widened) * widened);
}

// Pixels per unit of one axis, in floats. A zero-width range has no factor: it gives
// 0 (everything at the low edge) instead of a division by zero; so does a factor
// that would be infinite.
float pixels_per_unit(int first, int last, float minimum, float maximum) {
  float pixels = static_cast<float>(last - first + 1);
  float range = maximum - minimum;
  if (range == 0) return 0;
  float factor = pixels / range;
  return std::isinf(factor) ? 0 : factor;
}

}  // namespace

Box compute_plot_box(const Box& display) {
  // The layout space is 1.2 by 0.8 units; both constants come from a sum and a
  // difference, one unit in the last place away from the nearest doubles, and the
  // exact boxes depend on that.
  const double R = 1.1 + 0.1;
  const double S = 0.8 - 0.1;
  double w = static_cast<double>(display.x2) - display.x1 + 1;
  double h = static_cast<double>(display.y2) - display.y1 + 1;
  Box plot;
  plot.x1 = display.x1 + static_cast<int>(std::ceil(w * 0.1 / R));
  plot.y1 = display.y1 + static_cast<int>(std::ceil(h * 0.1 / 0.8));
  plot.x2 = display.x1 + static_cast<int>(std::floor(w * 1.1 / R));
  plot.y2 = display.y1 + static_cast<int>(std::floor(h * S / 0.8));
  return plot;
}

Box compute_outer_plot_box(const Box& plot, const Box& charbox) {
  int cell_width = charbox.width();
  int cell_height = charbox.height();
  return Box{plot.x1 - cell_width, plot.y1 - cell_height, plot.x2 + cell_width,
             plot.y2 + cell_height};
}

void place_plot_boxes(Chart& chart, const Box& display, const Box& charbox) {
  chart.plot_box = compute_plot_box(display);
  chart.outer_plot_box = compute_outer_plot_box(chart.plot_box, charbox);
}

void automatic_scaling(Chart& chart, double x_low, double y_low, double x_high, double y_high,
                       double z_low, double z_high) {
  ChartDocument& doc = chart.doc;
  scale_axis(finite_extreme(x_low), finite_extreme(x_high), doc.MINX, doc.MAXX, doc.XINC);
  scale_axis(finite_extreme(y_low), finite_extreme(y_high), doc.MINY, doc.MAXY, doc.YINC);
  scale_axis(finite_extreme(z_low), finite_extreme(z_high), chart.z_minimum, chart.z_maximum,
             chart.z_increment);
  compute_scale_factors(chart);
}

void compute_scale_factors(Chart& chart) {
  const ChartDocument& doc = chart.doc;
  const Box& plot_box = chart.plot_box;
  chart.x_pixels_per_unit = pixels_per_unit(plot_box.x1, plot_box.x2, doc.MINX, doc.MAXX);
  chart.y_pixels_per_unit = pixels_per_unit(plot_box.y1, plot_box.y2, doc.MINY, doc.MAXY);
  chart.z_pixels_per_unit =
      pixels_per_unit(plot_box.x1, plot_box.x2, chart.z_minimum, chart.z_maximum);
}

float increment_for_range(float low, float high) {
  float range = high - low;
  float scaled = range * 6.0f;
  if (!(scaled > 0) || std::isinf(scaled)) return 0;
  return static_cast<float>(
      std::pow(10.0, std::floor(std::log10(static_cast<double>(scaled))) - 1));
}

std::string format_number(double v, int digits) {
  double magnitude = std::fabs(v);
  double m = magnitude > 1.0e-5 ? magnitude * 1.01 : 1.0;
  double decimals = 0;
  if (std::isfinite(m)) decimals = digits - (std::floor(std::log10(m)) + 1);
  // Never negative; the upper bound only keeps a silly digit count from asking
  // printf for thousands of zeros.
  if (!(decimals > 0)) decimals = 0;
  if (decimals > 60) decimals = 60;
  // The widest text: 309 digits of the largest double, the point, 60 decimals, a sign.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), v);
  return text;
}
