/*
 * Draws chart lines: a shade index picks the dash style, and ends given in chart units go through
 * map_to_device and to_pixel to device pixels. Every line is drawn in the foreground colour,
 * replace mode, clipped to the outer plot box.
 */
#include "layout/chart_lines.h"

#include "devices/graphics.h"
#include "document/document.h"
#include "layout/scales.h"

int effective_shade(const Chart& chart, int own_shade) {
  return chart.doc.SHADE != 0 ? chart.doc.SHADE : own_shade;
}

LineStyle line_style_for_shade(int shade) {
  if (shade < 3) return LineStyle::solid;
  // Shades below 3 return early, so the modulo never sees a negative value. Shade 4 gives style 2
  // and shade 11 wraps to style 1.
  return static_cast<LineStyle>((shade - 3) % 8 + 1);
}

void draw_styled_line(Canvas& canvas, const Chart& chart, int x1, int y1, int x2, int y2,
                      int shade) {
  canvas.draw_line(canvas.foreground(), PixelMode::replace, line_style_for_shade(shade),
                   Segment{x1, y1, x2, y2}, chart.outer_plot_box);
}

void draw_chart_line(Canvas& canvas, const Chart& chart, float x1, float y1, float x2, float y2,
                     int shade) {
  const DevicePoint a = chart_point_on_device(chart, x1, y1),
                    b = chart_point_on_device(chart, x2, y2);
  draw_styled_line(canvas, chart, a.x, a.y, b.x, b.y, shade);
}

DevicePoint chart_point_on_device(const Chart& chart, float x, float y) {
  float dx, dy;
  map_to_device(chart, x, y, dx, dy);
  // ChartToDevice repeats this arithmetic step for step, so both give the same pixels.
  return {to_pixel(dx), to_pixel(dy)};
}

void draw_styled_lines(Canvas& canvas, const Chart& chart, const StyledLine* lines, size_t count) {
  canvas.draw_lines(canvas.foreground(), PixelMode::replace, lines, count, chart.outer_plot_box);
}
