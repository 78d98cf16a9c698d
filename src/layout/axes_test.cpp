/*
 * Tests label_decimals against a table of increments, and draw_axes on the shared chart canvas
 * fixture with one drawing switch on at a time. Results are read back through is_set, count_set or
 * a comparison with expected text. Each case sets ranges and increments with set_ranges before
 * drawing. A test that draws more than once repaints the surface first, so earlier pixels do not
 * count.
 */
#include "layout/axes.h"

#include <cmath>
#include <set>

#include "layout/chart_canvas_test_support.h"

namespace {

using chart_canvas::ChartCanvasTest;
using chart_canvas::count_set;
using chart_canvas::is_set;
using chart_canvas::paint;
using chart_canvas::snapshot;
using chart_canvas::surface_difference;

// 1/3 never lands within 0.01 of a whole number at any scale tried, so its decimals climb to the
// cap of 5. Zero, negative and non-finite increments give 0.
TEST(LabelDecimals, FromTheIncrement) {
  const struct {
    float increment;
    int decimals;
  } cases[] = {{10, 0},    {1, 0},    {100, 0},   {0.1f, 1},     {0.5f, 1},
               {0.25f, 2}, {2.5f, 1}, {0.05f, 2}, {0.001f, 3},   {1.0f / 3, 5},
               {0, 0},     {-1, 0},   {NAN, 0},   {INFINITY, 0}, {-INFINITY, 0}};
  for (const auto& c : cases) EXPECT_EQ(label_decimals(c.increment), c.decimals) << c.increment;
}

class Axes : public ChartCanvasTest {
 protected:
  // Clears all six switches and sets the one the member pointer names, so only that element's
  // pixels appear.
  void only(int ChartDocument::*on) {
    doc.XAXIS = doc.YAXIS = doc.XTICKS = doc.YTICKS = doc.XSCALE = doc.YSCALE = 0;
    doc.*on = 1;
  }
  std::set<int> set_in_row(int y) {
    std::set<int> xs;
    for (int x = 0; x <= 719; ++x)
      if (is_set(x, y)) xs.insert(x);
    return xs;
  }
  std::set<int> set_in_column(int x) {
    std::set<int> ys;
    for (int y = 0; y <= 347; ++y)
      if (is_set(x, y)) ys.insert(y);
    return ys;
  }
};

// The x axis lies at y = 0 when MINY..MAXY spans zero, and otherwise at MINY (row 44); x works the
// same way. For example, MINY -20 with MAXY 20 puts the axis at row 174, midway between 44 and
// 305.
TEST_F(Axes, AxesCrossAtZeroOrRunAlongTheLowEdge) {
  const struct {
    float minx, maxx, miny, maxy;
    int row, column;
  } cases[] = {
      {0, 40, 0, 10, 44, 60},    {0, 40, 5, 25, 44, 60},  {0, 40, -20, 20, 174, 60},
      {0, 40, -30, -10, 44, 60}, {10, 50, 0, 10, 44, 60}, {-20, 20, 0, 10, 44, 360},
      {-50, -10, 0, 10, 44, 60},
  };
  for (const auto& c : cases) {
    paint(graphics_canvas().background());
    set_ranges(c.minx, c.maxx, 10, c.miny, c.maxy, 10);
    doc.XTICKS = doc.YTICKS = 0;
    draw_axes(canvas, chart);
    // MAXX maps to 661 and MAXY to 305, one pixel past the plot box.
    EXPECT_EQ(count_set({60, c.row, 661, c.row}), 602) << c.miny << " " << c.maxy;
    EXPECT_EQ(count_set({c.column, 44, c.column, 305}), 262) << c.minx << " " << c.maxx;
    // The two axes share their crossing pixel, so it is counted once.
    EXPECT_EQ(count_set(graphics_canvas().displaybox()), 602 + 262 - 1);
  }
}

TEST_F(Axes, XTicksHangBelowTheAxis) {
  set_ranges(0, 40, 10, 0, 10, 1);
  only(&ChartDocument::XTICKS);
  draw_axes(canvas, chart);
  // Ticks at 0, 10, ..., 40 from y = -0.2 (38.78) to y = 0 (44).
  EXPECT_EQ(set_in_row(40), (std::set<int>{60, 210, 360, 510, 661}));
  // Each tick covers rows 38 to 44, seven pixels, and nothing else is drawn.
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 5 * 7);
  EXPECT_EQ(count_set({0, 38, 719, 44}), 5 * 7);
}

TEST_F(Axes, YTicksFollowFloatAccumulation) {
  // Tick feet start x_range / 150 units left of the y axis, here 40 / 150 ≈ 0.27, which covers
  // columns 55 to 60 of each tick row.
  set_ranges(0, 40, 10, 0, 1, 0.1f);
  only(&ChartDocument::YTICKS);
  draw_axes(canvas, chart);
  // The tenth step gives 1.0000001 > 1: no tick at 1 (row 305).
  EXPECT_EQ(set_in_column(57), (std::set<int>{44, 70, 96, 122, 148, 174, 200, 226, 252, 278}));
  EXPECT_EQ(set_in_row(278), (std::set<int>{55, 56, 57, 58, 59, 60}));

  paint(graphics_canvas().background());
  set_ranges(0, 40, 10, 0, 1, 0.2f);
  draw_axes(canvas, chart);
  // With 0.2 the accumulated sixth tick stays at or below 1, so row 305 gets a tick.
  EXPECT_EQ(set_in_column(57), (std::set<int>{44, 96, 148, 200, 252, 305}));
}

TEST_F(Axes, NumberLabelsStandBelowAndLeftOfThePlotBox) {
  set_ranges(0, 40, 10, -10, 10, 5);
  only(&ChartDocument::XSCALE);
  // x labels at (t - 0.5, MINY - 20/12) whatever the crossing.
  auto expected = chart_canvas::expected_text_over_foreground({{52, 22, 0, "0"},
                                                               {202, 22, 0, "10"},
                                                               {352, 22, 0, "20"},
                                                               {503, 22, 0, "30"},
                                                               {653, 22, 0, "40"}});
  paint(graphics_canvas().foreground());
  draw_axes(canvas, chart);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");

  // For 0.25, label_decimals gives two decimals (25 is whole at d = 2), so every label, 0
  // included, has two.
  set_ranges(0, 40, 10, 0, 1, 0.25f);
  only(&ChartDocument::YSCALE);
  // y labels at (MINX - 1.2, t - 0.04), reading upward, with two decimals.
  expected = chart_canvas::expected_text_over_foreground({{41, 33, 1, "0.00"},
                                                          {41, 98, 1, "0.25"},
                                                          {41, 164, 1, "0.50"},
                                                          {41, 229, 1, "0.75"},
                                                          {41, 294, 1, "1.00"}});
  paint(graphics_canvas().foreground());
  draw_axes(canvas, chart);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
}

TEST_F(Axes, TheLabelAtZeroHasNoSign) {
  // MINX -5 with XINC 10: the first tick is ceil(-0.5) * 10, a negative zero.
  set_ranges(-5, 35, 10, -10, 10, 5);
  only(&ChartDocument::XSCALE);
  const auto expected = chart_canvas::expected_text_over_foreground(
      {{127, 22, 0, "0"}, {277, 22, 0, "10"}, {428, 22, 0, "20"}, {578, 22, 0, "30"}});
  paint(graphics_canvas().foreground());
  draw_axes(canvas, chart);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
}

TEST_F(Axes, LongLabelsAreDrawnWhole) {
  // label_decimals(2^49) is 0, so the three labels print every integer digit and no decimals.
  const float top = std::ldexp(1.0f, 50);
  set_ranges(0, top, top / 2, 0, 10, 1);
  only(&ChartDocument::XSCALE);
  const auto expected = chart_canvas::expected_text_over_foreground(
      {{52, 22, 0, "0"}, {352, 22, 0, "562949953421312"}, {653, 22, 0, "1125899906842624"}});
  paint(graphics_canvas().foreground());
  draw_axes(canvas, chart);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
}

// These cases only have to return. Bad increments and non-finite ends draw nothing. Steps of 1e-30
// from 0 stop at MAX_TICKS. Steps of 1 near -1e30 stop after one tick, because t no longer moves.
TEST_F(Axes, LoopsEndForEveryIncrement) {
  const struct {
    float low, high, increment;
  } cases[] = {
      {0, 10, 0},         {0, 10, -1},        {0, 10, NAN},      {0, 10, INFINITY},
      {NAN, 10, 1},       {0, INFINITY, 1},   {-INFINITY, 0, 1}, {1e7f, 2e7f, 0.1f},
      {0, 1e30f, 1e-30f}, {-1e30f, 1e30f, 1},
  };
  for (const auto& c : cases) {
    paint(graphics_canvas().background());
    doc.XSCALE = doc.YSCALE = 1;
    set_ranges(c.low, c.high, c.increment, c.low, c.high, c.increment);
    draw_axes(canvas, chart);
  }
  // An increment too small to move t: one tick at the start, then the loop stops.
  paint(graphics_canvas().background());
  set_ranges(0, 40, 10, 1e7f, 2e7f, 0.1f);
  only(&ChartDocument::YTICKS);
  draw_axes(canvas, chart);
  EXPECT_EQ(set_in_column(57), (std::set<int>{44}));
}

}  // namespace
