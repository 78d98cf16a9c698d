// Test support for pixel tests of chart drawing: a RAM surface with the plot boxes
// of start-up, helpers to read it back as text pictures and to compare whole surfaces.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "devices/canvas_testing.h"
#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "document/document.h"
#include "layout/chart.h"
#include "layout/scales.h"
#include "platform/errors.h"

namespace chart_canvas {

using Surface = std::vector<uint8_t>;

inline bool is_set(int x, int y) {
  return fg_read_pixel(x, y) == graphics_canvas().foreground();
}

inline void paint(Colour colour) {
  fg_fill_box(colour, PixelMode::replace, graphics_canvas().displaybox());
}

// Every pixel of the display, row by row from the bottom.
inline Surface snapshot() {
  Surface s;
  for (int y = graphics_canvas().displaybox().y1; y <= graphics_canvas().displaybox().y2; ++y)
    for (int x = graphics_canvas().displaybox().x1; x <= graphics_canvas().displaybox().x2; ++x)
      s.push_back(is_set(x, y));
  return s;
}

// "" when equal, else how many pixels differ and the first of them.
inline std::string surface_difference(const Surface& a, const Surface& b) {
  const int width = graphics_canvas().displaybox().x2 - graphics_canvas().displaybox().x1 + 1;
  int count = 0, first = -1;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++count;
    }
  if (count == 0 && a.size() == b.size()) return "";
  std::ostringstream out;
  out << count << " pixels differ";
  if (first >= 0) out << ", first at (" << first % width << ", " << first / width << ")";
  return out.str();
}

// The pixels of `b` as text, top row first: '#' set, '.' clear.
inline std::string picture(const Box& b) {
  std::string s;
  for (int y = b.y2; y >= b.y1; --y) {
    for (int x = b.x1; x <= b.x2; ++x) s += is_set(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

inline int count_set(const Box& b) {
  int n = 0;
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x) n += is_set(x, y);
  return n;
}

// One text: device start, quarter turns, text.
struct Placement {
  int x, y, q;
  const char* text;
};

// What the titles should look like over a display painted foreground: each text's box
// (cell 9 x 14, one pixel more on the far sides) erased, then the text drawn.
inline Surface expected_text_over_foreground(std::initializer_list<Placement> texts) {
  paint(graphics_canvas().foreground());
  for (const Placement& p : texts) {
    const int n = static_cast<int>(std::strlen(p.text));
    Box b;
    switch (p.q) {
      case 0:
        b = {p.x, p.y, p.x + 9 * n, p.y + 14};
        break;
      case 1:
        b = {p.x - 14, p.y, p.x, p.y + 9 * n};
        break;
      case 2:
        b = {p.x - 9 * n, p.y - 14, p.x, p.y};
        break;
      default:
        b = {p.x, p.y - 9 * n, p.x + 14, p.y};
        break;
    }
    b = {std::max(b.x1, 0), std::max(b.y1, 0), std::min(b.x2, 719), std::min(b.y2, 347)};
    fg_fill_box(graphics_canvas().background(), PixelMode::replace, b);
    fg_draw_string(graphics_canvas().foreground(), PixelMode::replace, p.q, p.x, p.y, p.text,
                   graphics_canvas().displaybox());
  }
  return snapshot();
}

// Starts the RAM device and places the chart's plot boxes on it, as a run's start-up
// does; false when the device cannot be started.
inline bool start_ram_surface(Chart& chart) {
  if (fg_ram_start() == 0) return false;
  place_plot_boxes(chart, graphics_canvas().displaybox(), graphics_canvas().charbox());
  return true;
}

// The device shut down and the fatal-error context cleared: what a test leaves behind
// of the process-wide state it may have touched.
inline void end_surface() {
  fg_shutdown();
  error_context.clear();
}

// A cleared RAM surface (720 x 348, cell 9 x 14, plot box (60, 44, 660, 304)) and a
// chart whose document is at its defaults.
class ChartCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start_ram_surface(chart));
    paint(graphics_canvas().background());
  }
  void TearDown() override { end_surface(); }

  Chart chart;
  ChartDocument& doc = chart.doc;
  Canvas canvas = graphics_canvas();

  void set_ranges(float minx, float maxx, float xinc, float miny, float maxy, float yinc) {
    doc.MINX = minx;
    doc.MAXX = maxx;
    doc.XINC = xinc;
    doc.MINY = miny;
    doc.MAXY = maxy;
    doc.YINC = yinc;
    compute_scale_factors(chart);
  }
};

}  // namespace chart_canvas
