#include "layout/chart_lines.h"

#include <climits>
#include <cmath>

#include "layout/chart_canvas_test_support.h"

namespace {

using chart_canvas::ChartCanvasTest;
using chart_canvas::picture;

TEST(LineStyleForShade, SolidBelowThreeThenEightStylesInTurn) {
  const struct {
    int shade, style;
  } cases[] = {{INT_MIN, 0}, {-5, 0}, {0, 0},  {1, 0},  {2, 0},  {3, 1},
               {4, 2},       {10, 8}, {11, 1}, {18, 8}, {19, 1}, {INT_MAX, 5}};
  for (const auto& c : cases) EXPECT_EQ(line_style_for_shade(c.shade), c.style) << c.shade;
}

TEST(EffectiveShade, ShadeSwitchOverridesUnlessZero) {
  reset_document();
  EXPECT_EQ(effective_shade(4), 4);
  doc.SHADE = 7;
  EXPECT_EQ(effective_shade(4), 7);
  doc.SHADE = -2;
  EXPECT_EQ(effective_shade(4), -2);
  reset_document();
}

using ChartLines = ChartCanvasTest;

TEST_F(ChartLines, StyledLineUsesTheShadesDashPattern) {
  // Shade 4 is line style 2 (8888): every fourth pixel from the first end.
  draw_styled_line(100, 100, 115, 100, 4);
  EXPECT_EQ(picture({99, 100, 116, 100}), ".#...#...#...#....\n");
}

TEST_F(ChartLines, StyledLineIsClippedToTheOuterPlotBox) {
  draw_styled_line(0, 200, 719, 200, 0);
  EXPECT_EQ(chart_canvas::count_set({0, 200, 719, 200}), 669 - 51 + 1);
  EXPECT_FALSE(chart_canvas::is_set(50, 200));
  EXPECT_TRUE(chart_canvas::is_set(51, 200));
  EXPECT_TRUE(chart_canvas::is_set(669, 200));
  EXPECT_FALSE(chart_canvas::is_set(670, 200));
}

TEST_F(ChartLines, ChartLineMapsAndTruncatesBothEnds) {
  set_ranges(0, 40, 10, 0, 10, 1);
  // x = 40 maps to 661.0, one pixel past the plot box; y = 0.5 to 57.05.
  draw_chart_line(0, 0.5f, 40, 0.5f, 0);
  EXPECT_EQ(chart_canvas::count_set({0, 57, 719, 57}), 661 - 60 + 1);
  EXPECT_TRUE(chart_canvas::is_set(60, 57));
  EXPECT_TRUE(chart_canvas::is_set(661, 57));
}

TEST_F(ChartLines, HugeAndUndefinedChartValuesAreSafe) {
  set_ranges(0, 40, 10, 0, 10, 1);
  draw_chart_line(-1e30f, 5, 1e30f, 5, 0);  // saturated ends, clipped to the outer box
  EXPECT_EQ(chart_canvas::count_set({0, 174, 719, 174}), 669 - 51 + 1);
  draw_chart_line(NAN, 1, INFINITY, 1, 0);
  draw_chart_line(-INFINITY, -INFINITY, INFINITY, INFINITY, 3);
  // Whatever those lines became, none reaches outside the outer plot box.
  EXPECT_EQ(chart_canvas::count_set(fg_displaybox), chart_canvas::count_set(outer_plot_box));
}

}  // namespace
