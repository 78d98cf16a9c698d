#include "layout/chart_lines.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

#include "layout/chart_canvas_test_support.h"

namespace {

using chart_canvas::ChartCanvasTest;
using chart_canvas::picture;

TEST(LineStyleForShade, SolidBelowThreeThenEightStylesInTurn) {
  const struct {
    int shade, style;
  } cases[] = {{INT_MIN, 0}, {-5, 0}, {0, 0},  {1, 0},  {2, 0},  {3, 1},
               {4, 2},       {10, 8}, {11, 1}, {18, 8}, {19, 1}, {INT_MAX, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(line_style_for_shade(c.shade)), c.style) << c.shade;
}

TEST(EffectiveShade, ShadeSwitchOverridesUnlessZero) {
  Chart chart;
  ChartDocument& doc = chart.doc;
  doc = ChartDocument();
  EXPECT_EQ(effective_shade(chart, 4), 4);
  doc.SHADE = 7;
  EXPECT_EQ(effective_shade(chart, 4), 7);
  doc.SHADE = -2;
  EXPECT_EQ(effective_shade(chart, 4), -2);
  doc = ChartDocument();
}

using ChartLines = ChartCanvasTest;

TEST_F(ChartLines, StyledLineUsesTheShadesDashPattern) {
  // Shade 4 is line style 2 (8888): every fourth pixel from the first end.
  draw_styled_line(canvas, chart, 100, 100, 115, 100, 4);
  EXPECT_EQ(picture({99, 100, 116, 100}), ".#...#...#...#....\n");
}

TEST_F(ChartLines, StyledLineIsClippedToTheOuterPlotBox) {
  draw_styled_line(canvas, chart, 0, 200, 719, 200, 0);
  EXPECT_EQ(chart_canvas::count_set({0, 200, 719, 200}), 669 - 51 + 1);
  EXPECT_FALSE(chart_canvas::is_set(50, 200));
  EXPECT_TRUE(chart_canvas::is_set(51, 200));
  EXPECT_TRUE(chart_canvas::is_set(669, 200));
  EXPECT_FALSE(chart_canvas::is_set(670, 200));
}

TEST_F(ChartLines, ChartLineMapsAndTruncatesBothEnds) {
  set_ranges(0, 40, 10, 0, 10, 1);
  // x = 40 maps to 661.0, one pixel past the plot box; y = 0.5 to 57.05.
  draw_chart_line(canvas, chart, 0, 0.5f, 40, 0.5f, 0);
  EXPECT_EQ(chart_canvas::count_set({0, 57, 719, 57}), 661 - 60 + 1);
  EXPECT_TRUE(chart_canvas::is_set(60, 57));
  EXPECT_TRUE(chart_canvas::is_set(661, 57));
}

TEST_F(ChartLines, HugeAndUndefinedChartValuesAreSafe) {
  set_ranges(0, 40, 10, 0, 10, 1);
  draw_chart_line(canvas, chart, -1e30f, 5, 1e30f, 5,
                  0);  // saturated ends, clipped to the outer box
  EXPECT_EQ(chart_canvas::count_set({0, 174, 719, 174}), 669 - 51 + 1);
  draw_chart_line(canvas, chart, NAN, 1, INFINITY, 1, 0);
  draw_chart_line(canvas, chart, -INFINITY, -INFINITY, INFINITY, INFINITY, 3);
  // Whatever those lines became, none reaches outside the outer plot box.
  EXPECT_EQ(chart_canvas::count_set(graphics_canvas().displaybox()),
            chart_canvas::count_set(chart.outer_plot_box));
}

// Mapping many points with the factors read once must give exactly the points of
// chart_point_on_device, for any ranges and any values: huge, infinite, NaN, the cell
// markers, signed zeros and values landing at the ends of the int range.
TEST(ChartToDevice, GivesTheSamePointsAsMappingEachPointAlone) {
  Chart chart;
  ChartDocument& doc = chart.doc;
  uint32_t state = 5;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  auto below = [&next](uint32_t n) { return static_cast<int>(next() % n); };
  auto real = [&next](float lo, float hi) { return lo + (hi - lo) * (next() % 100001) / 1e5f; };
  const float specials[] = {0.0f,           -0.0f,         MISSING_VALUE, OMIT_VALUE,
                            -MISSING_VALUE, 1e30f,         -1e30f,        FLT_MAX,
                            -FLT_MAX,       INFINITY,      -INFINITY,     NAN,
                            -NAN,           FLT_MIN,       1e-40f,        2147483648.0f,
                            -2147483648.0f, 2147483520.0f, -2147483520.0f};
  // A value of the range, beyond it, special, or one that maps near the ends of the int
  // range (where truncation turns into saturation).
  auto value = [&](float low, float factor, int start) {
    switch (below(6)) {
      case 0:
        return specials[below(sizeof specials / sizeof specials[0])];
      case 1:
        return real(-1e12f, 1e12f);
      case 2:
        if (factor != 0) {
          const float edge = below(2) ? 2147483648.0f : -2147483648.0f;
          return low + (edge - static_cast<float>(start)) / factor * real(0.999f, 1.001f);
        }
        [[fallthrough]];
      default:
        return real(low - 5, low + 50);
    }
  };
  for (int round = 0; round < 400; ++round) {
    doc.MINX =
        below(4) == 0 ? specials[below(sizeof specials / sizeof specials[0])] : real(-100, 100);
    doc.MINY = real(-1e6f, 1e6f);
    chart.x_pixels_per_unit = below(5) == 0 ? real(-1e9f, 1e9f) : real(0, 40);
    chart.y_pixels_per_unit = below(8) == 0 ? 0.0f : real(0, 1e4f);
    chart.plot_box = Box{below(700) - 20, below(300) - 20, below(720), below(348)};
    const ChartToDevice to_device(chart);
    for (int i = 0; i < 500; ++i) {
      const float x = value(doc.MINX, chart.x_pixels_per_unit, chart.plot_box.x1);
      const float y = value(doc.MINY, chart.y_pixels_per_unit, chart.plot_box.y1);
      const DevicePoint fast = to_device(x, y), plain = chart_point_on_device(chart, x, y);
      ASSERT_EQ(fast.x, plain.x) << "round " << round << " x " << x << " MINX " << doc.MINX;
      ASSERT_EQ(fast.y, plain.y) << "round " << round << " y " << y << " MINY " << doc.MINY;
    }
  }
}

}  // namespace
