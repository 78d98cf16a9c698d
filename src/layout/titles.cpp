/*
 * Draws chart text as rotated strings over an erased background box, and places the chart's
 * titles. draw_rotated_text is the common end point. draw_chart_text maps chart units to device
 * pixels before calling it, and draw_title_text maps title coordinates over the plot box before
 * calling it. draw_titles draws, in a fixed order, the X axis title, the Y axis title, the two
 * main title lines and then the floating titles. Because every draw first erases its own box,
 * anything drawn later covers what lies under it.
 */
#include "layout/titles.h"

#include <algorithm>
#include <cstring>

#include "devices/graphics.h"
#include "devices/utf8.h"
#include "document/document.h"
#include "layout/chart.h"
#include "layout/scales.h"
#include "layout/series.h"

namespace {

// Quarter turns of a rotation in degrees: (rotation / 90) mod 4 with truncating
// division, brought into 0..3 so that negative rotations turn the other way round
// (-90 reads downward like 270).
int quarter_turns(int rotation) {
  // Worked examples: 450 gives 5 % 4 = 1, and -90 gives -1, which becomes 3. For INT_MAX, 23860929
  // % 4 = 1; for INT_MIN, -23860929 % 4 = -1, which becomes 3.
  const int q = rotation / 90 % 4;
  return (q + 4) % 4;
}

}  // namespace

void draw_rotated_text(Canvas& canvas, int x, int y, int rotation, const char* text) {
  if (text == nullptr || *text == '\0') return;
  const int q = quarter_turns(rotation);

  // The box is worked out in 64 bits: a position saturated at the int range plus the
  // text's length must not overflow.
  const long long n = static_cast<long long>(text_char_count(text));
  const long long cw = canvas.charbox().width();
  const long long ch = canvas.charbox().height();
  const long long lx = x, ly = y;
  long long bx1, by1, bx2, by2;
  // Each case spans n character widths along the reading direction and one character height across
  // it. With a 9×14 cell, "Sales" at (17, 87) with a quarter turn of 1 covers x 3..17 and y
  // 87..132.
  switch (q) {
    case 0:
      bx1 = lx;
      by1 = ly;
      bx2 = lx + n * cw;
      by2 = ly + ch;
      break;
    case 1:
      bx1 = lx - ch;
      by1 = ly;
      bx2 = lx;
      by2 = ly + n * cw;
      break;
    case 2:
      bx1 = lx - n * cw;
      by1 = ly - ch;
      bx2 = lx;
      by2 = ly;
      break;
    default:
      bx1 = lx;
      by1 = ly - n * cw;
      bx2 = lx + ch;
      by2 = ly;
      break;
  }

  const Box& d = canvas.displaybox();
  // If the box misses the display entirely, nothing is drawn. For example, "AB" at x = -19 with
  // 9-pixel cells ends at x = -1.
  if (bx2 < d.x1 || bx1 > d.x2 || by2 < d.y1 || by1 > d.y2) return;

  // Clamping to the display edges keeps every corner inside int range, so the casts back from 64
  // bits cannot overflow.
  const Box erase{static_cast<int>(std::max<long long>(bx1, d.x1)),
                  static_cast<int>(std::max<long long>(by1, d.y1)),
                  static_cast<int>(std::min<long long>(bx2, d.x2)),
                  static_cast<int>(std::min<long long>(by2, d.y2))};
  canvas.fill_box(canvas.background(), PixelMode::replace, erase);
  // The string is drawn from the unclipped origin, and the display box clips it, so only the part
  // that lies on screen appears.
  canvas.draw_string(canvas.foreground(), PixelMode::replace, q, x, y, text, canvas.displaybox());
}

void draw_chart_text(Canvas& canvas, const Chart& chart, float x, float y, int rotation,
                     const char* text) {
  float dx, dy;
  map_to_device(chart, x, y, dx, dy);
  // to_pixel turns the mapped float position into whole pixels.
  draw_rotated_text(canvas, to_pixel(dx), to_pixel(dy), rotation, text);
}

void draw_title_text(Canvas& canvas, const Chart& chart, float x, float y, int rotation,
                     const char* text) {
  const Box& plot_box = chart.plot_box;
  const int width = plot_box.width();
  const int height = plot_box.height();
  // The x from 0..1 spans the plot box width, and the y from 0..0.6 spans its height after the
  // division by 0.6.
  const float dx = x * static_cast<float>(width) + static_cast<float>(plot_box.x1);
  const float product = y * static_cast<float>(height);
  // The product is rounded to float first and the division is then done in double, and pixel
  // positions follow that order of rounding.
  const double dy = static_cast<double>(product) / 0.6 + static_cast<double>(plot_box.y1);
  draw_rotated_text(canvas, to_pixel(dx), to_pixel(dy), rotation, text);
}

namespace {

void draw_title_ref(Canvas& canvas, const Chart& chart, const TitleRef& ref, float x, float y,
                    int rotation) {
  // A reference with no text behind it draws nothing.
  if (const std::string* text = title_text(chart.doc, ref)) {
    draw_title_text(canvas, chart, x, y, rotation, text->c_str());
  }
}

}  // namespace

// Floating titles come last, so each one erases and covers whatever earlier title lies under its
// box.
void draw_titles(Canvas& canvas, const Chart& chart) {
  const ChartDocument& doc = chart.doc;
  if (doc.MAINXTITLE) draw_title_ref(canvas, chart, chart.x_axis_title, 0.1f, -0.1f, 0);
  if (doc.YTITLE) draw_title_ref(canvas, chart, chart.y_axis_title, -0.07f, 0.1f, 90);
  if (doc.MAINTITLE) {
    draw_title_text(canvas, chart, 0.1f, 0.65f, 0, doc.first_title.c_str());
    // An empty second line reaches draw_rotated_text as an empty string and draws nothing.
    draw_title_text(canvas, chart, 0.1f, 0.61f, 0, doc.second_title.c_str());
  }
  if (doc.FLOATTITLES)
    for (const FloatingTitle& t : doc.floating_titles)
      draw_title_text(canvas, chart, t.x, t.y, t.rotation, t.text.c_str());
}
