// Styled lines: device lines in the line style of a shade index, and lines given in
// chart units. Every chart line (axes, ticks, series, mean and regression lines) is
// drawn through these, clipped to the outer plot box.
#pragma once

#include <cmath>
#include <cstddef>

#include "devices/canvas.h"
#include "devices/graphics.h"
#include "document/document.h"
#include "layout/chart.h"
#include "layout/scales.h"

// The effective shade index: SHADE when it is not 0, else the record's own index.
int effective_shade(const Chart& chart, int own_shade);

// Line style of a shade index for lines: below 3 solid (0), else ((t - 3) mod 8) + 1.
LineStyle line_style_for_shade(int shade);

// A device line in the foreground colour, replace mode, in the line style of `shade`,
// clipped to the outer plot box.
void draw_styled_line(Canvas& canvas, const Chart& chart, int x1, int y1, int x2, int y2,
                      int shade);

// A line in chart units: both ends mapped to the device and truncated toward zero.
void draw_chart_line(Canvas& canvas, const Chart& chart, float x1, float y1, float x2, float y2,
                     int shade);

// A chart point mapped to the device and truncated toward zero, as draw_chart_line
// maps each end.
struct DevicePoint {
  int x = 0, y = 0;
};
DevicePoint chart_point_on_device(const Chart& chart, float x, float y);

// chart_point_on_device for many points: the ranges, scale factors and plot box are
// read once, when it is made, and must not change while it is in use. The arithmetic
// is the same, step for step, so every point lands on the same pixel.
class ChartToDevice {
 public:
  explicit ChartToDevice(const Chart& chart)
      : min_x_(chart.doc.MINX),
        min_y_(chart.doc.MINY),
        x_factor_(chart.x_pixels_per_unit),
        y_factor_(chart.y_pixels_per_unit),
        left_(static_cast<float>(chart.plot_box.x1)),
        bottom_(static_cast<float>(chart.plot_box.y1)) {}

  DevicePoint operator()(float x, float y) const { return pixels(exact(x, y)); }

  // The point on the device before it is truncated to a pixel.
  struct Exact {
    float x, y;
  };
  Exact exact(float x, float y) const { return {exact_x(x), exact_y(y)}; }
  float exact_x(float x) const { return (x - min_x_) * x_factor_ + left_; }
  float exact_y(float y) const { return (y - min_y_) * y_factor_ + bottom_; }
  // exact_y of several heights at once (a vector of floats), step for step the same.
  template <typename Floats>
  Floats exact_y(Floats y) const {
    return (y - min_y_) * y_factor_ + bottom_;
  }
  // Its pixel.
  static DevicePoint pixels(Exact e) { return {pixel(e.x), pixel(e.y)}; }

  // Whether places grow with x and with y, with finite factors.
  bool rising() const {
    return x_factor_ > 0 && y_factor_ > 0 && std::isfinite(x_factor_) && std::isfinite(y_factor_);
  }
  // A value whose place is about `place`: exact_x or exact_y turned round, in doubles.
  float near_x(float place) const {
    return static_cast<float>((static_cast<double>(place) - left_) / x_factor_ + min_x_);
  }
  float near_y(float place) const {
    return static_cast<float>((static_cast<double>(place) - bottom_) / y_factor_ + min_y_);
  }

 private:
  // to_pixel of a float: below 2^31 in size it is plain truncation.
  static int pixel(float v) {
    if (std::fabs(v) < 2147483648.0f) return static_cast<int>(v);
    return to_pixel(v);
  }

  float min_x_, min_y_, x_factor_, y_factor_, left_, bottom_;
};

// Device lines in their line styles, each drawn as draw_styled_line would draw it
// (foreground, replace mode, clipped to the outer plot box), in turn: the same pixels,
// with one device call.
void draw_styled_lines(Canvas& canvas, const Chart& chart, const StyledLine* lines, size_t count);
