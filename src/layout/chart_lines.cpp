#include "layout/chart_lines.h"

#include "devices/graphics.h"
#include "document/document.h"
#include "layout/scales.h"

int effective_shade(int own_shade) {
  return doc.SHADE != 0 ? doc.SHADE : own_shade;
}

int line_style_for_shade(int shade) {
  if (shade < 3) return 0;
  return (shade - 3) % 8 + 1;
}

void draw_styled_line(int x1, int y1, int x2, int y2, int shade) {
  fg_draw_line(fg_foreground, FG_MODE_REPLACE, line_style_for_shade(shade), Box{x1, y1, x2, y2},
               outer_plot_box);
}

void draw_chart_line(float x1, float y1, float x2, float y2, int shade) {
  float dx1, dy1, dx2, dy2;
  map_to_device(x1, y1, dx1, dy1);
  map_to_device(x2, y2, dx2, dy2);
  draw_styled_line(to_pixel(dx1), to_pixel(dy1), to_pixel(dx2), to_pixel(dy2), shade);
}
