/*
 * Checks the scaling code against hand-worked numbers: plot boxes for display sizes, automatic
 * ranges and increments, pixels-per-unit factors, the mapping to device pixels, increments for
 * ranges, three-digit number text and pixel truncation. The ScalesTest fixture gives each chart
 * the plot box of a 720 by 348 display, so its factors and mapped pixels can be checked by hand.
 */
#include "layout/scales.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "devices/display_modes.h"
#include "document/document.h"
#include "layout/chart.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class ScalesTest : public ::testing::Test {
 protected:
  // This is what compute_plot_box gives for 720 by 348: ceil(720*0.1/1.2)=60,
  // ceil(348*0.1/0.8)=44, floor(720*1.1/1.2)=660, floor(348*0.7/0.8)=304.
  void SetUp() override { chart.plot_box = Box{60, 44, 660, 304}; }

  Chart chart;
  ChartDocument& doc = chart.doc;
};

TEST(PlotBox, FollowsTheDisplaySize) {
  struct Case {
    Box display, plot;
  };
  const Case cases[] = {
      {{0, 0, 719, 347}, {60, 44, 660, 304}},
      {{0, 0, 639, 479}, {54, 60, 586, 420}},
      // The top edge is 672 only because the vertical factor is 0.8 - 0.1, not 0.7.
      {{0, 0, 1023, 767}, {86, 97, 938, 672}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compute_plot_box(c.display), c.plot) << c.display.x2 << "x" << c.display.y2;
  }
}

// The plot boxes of the window's two common sizes.
TEST(PlotBox, OfVgaAndXgaDisplayModes) {
  // These checks expect the same boxes as the 640 by 480 and 1024 by 768 rows of the test above.
  const DisplayMode& vga = *find_display_mode("VGA12");
  EXPECT_EQ(compute_plot_box({0, 0, vga.width - 1, vga.height - 1}), (Box{54, 60, 586, 420}));
  const DisplayMode& xga = *find_display_mode("VESA5");
  EXPECT_EQ(compute_plot_box({0, 0, xga.width - 1, xga.height - 1}), (Box{86, 97, 938, 672}));
}

// The charbox 0..8 by 0..13 is a 9 by 14 cell, so the box grows by 9 and 14 on each side: 60-9=51,
// 44-14=30, 660+9=669, 304+14=318.
TEST(PlotBox, OuterBoxGrowsByOneCharacterCell) {
  EXPECT_EQ(compute_outer_plot_box(Box{60, 44, 660, 304}, Box{0, 0, 8, 13}),
            (Box{51, 30, 669, 318}));
}

TEST_F(ScalesTest, AutomaticScalingRoundsToMultiplesOfTheIncrement) {
  struct Case {
    const char* what;
    double low, high;
    float minimum, maximum, increment;
  };
  const Case cases[] = {
      // 0.3f lies just above three times 0.1f, so the top rounds up to 0.4.
      {"0.1 to 0.3", 0, 0.3f, 0, 0.4f, 0.1f},
      {"all 5", 0, 5, 0, 5, 1},
      {"no values", 0, 0, 0, 1, 0.1f},
      {"-3.2 to 7.9", -3.2f, 7.9f, -4, 8, 1},
      {"0 to 16.5", 0, 16.5f, 0, 17, 1},
      {"range 37", 0, 37, 0, 40, 10},
      {"range 1.5", 0, 1.5f, 0, 1.5f, 0.1f},
      {"range 200", -200, 0, -200, 0, 100},
      // Non-finite extremes count as no data.
      {"infinite high", 0, INF, 0, 1, 0.1f},
      {"NaN low", NaN, 0, 0, 1, 0.1f},
  };
  for (const Case& c : cases) {
    // The x, y and z axes get the same extremes, so each row is checked on all three. For example,
    // with range 37: 6*37=222, floor(log10 222)-1=1, so the increment is 10 and the top is
    // ceil(37/10)*10=40.
    automatic_scaling(chart, c.low, c.low, c.high, c.high, c.low, c.high);
    EXPECT_EQ(doc.MINX, c.minimum) << c.what;
    EXPECT_EQ(doc.MAXX, c.maximum) << c.what;
    EXPECT_EQ(doc.XINC, c.increment) << c.what;
    EXPECT_EQ(doc.MINY, c.minimum) << c.what;
    EXPECT_EQ(doc.MAXY, c.maximum) << c.what;
    EXPECT_EQ(doc.YINC, c.increment) << c.what;
    EXPECT_EQ(chart.z_minimum, c.minimum) << c.what;
    EXPECT_EQ(chart.z_maximum, c.maximum) << c.what;
    EXPECT_EQ(chart.z_increment, c.increment) << c.what;
  }
}

TEST_F(ScalesTest, AutomaticScalingKeepsHugeRangesFinite) {
  const double big = std::numeric_limits<float>::max();
  // Here x spans twice the float maximum. Its increment is 1e38, and its rounded ends of -4e38 and
  // 4e38 are saturated back to the float range. The y high of 1e300 is bounded to the float
  // maximum before scaling.
  automatic_scaling(chart, -big, 0, big, 1e300, 0, 2);
  EXPECT_TRUE(std::isfinite(doc.MINX) && std::isfinite(doc.MAXX));
  EXPECT_LE(doc.MINX, -3e38f);
  EXPECT_GE(doc.MAXX, 3e38f);
  EXPECT_GT(doc.XINC, 0);
  EXPECT_TRUE(std::isfinite(doc.MAXY) && std::isfinite(doc.YINC));
  EXPECT_TRUE(std::isfinite(chart.x_pixels_per_unit) && std::isfinite(chart.y_pixels_per_unit));
}

TEST_F(ScalesTest, MappingPutsMaximumOnePixelBeyondThePlotBox) {
  doc.MINX = 0;
  doc.MAXX = 40;
  doc.MINY = 0;
  doc.MAXY = 29;
  chart.z_minimum = 0;
  chart.z_maximum = 2;
  compute_scale_factors(chart);
  // The x factor is 601 pixels (60..660) over 40 units, which gives 15.025. The y factor is 261
  // pixels (44..304) over 29 units, which gives 9.
  EXPECT_EQ(chart.x_pixels_per_unit, 15.025f);
  EXPECT_EQ(chart.y_pixels_per_unit, 9.0f);
  EXPECT_EQ(chart.z_pixels_per_unit, 300.5f);  // the width, not the height
  float dx = 0, dy = 0;
  map_to_device(chart, 0, 0, dx, dy);
  EXPECT_EQ(dx, 60.0f);
  EXPECT_EQ(dy, 44.0f);
  // The pixel counts include both edges, so the maximum lands at 40*15.025+60=661 and 29*9+44=305,
  // one past x2 and y2.
  map_to_device(chart, 40, 29, dx, dy);
  EXPECT_EQ(dx, 661.0f);
  EXPECT_EQ(to_pixel(dx), 661);
  EXPECT_EQ(to_pixel(dy), 305);
}

TEST_F(ScalesTest, EmptyRangeGivesNoFactorInsteadOfDividingByZero) {
  doc.MINX = doc.MAXX = 3;
  doc.MINY = 0;
  doc.MAXY = 1;
  compute_scale_factors(chart);
  EXPECT_EQ(chart.x_pixels_per_unit, 0);
  // The y factor is 261 pixels over a range of 1. The x range of 3..3 has zero width, so it gives
  // 0 instead of a division.
  EXPECT_EQ(chart.y_pixels_per_unit, 261);
  EXPECT_EQ(chart.z_pixels_per_unit, 0);
}

// The increment is the power of ten one order below six times the range; for example, 96 gives
// 10^(1-1)=1.
TEST(IncrementForRange, PowerOfTenBelowSixTimesTheRange) {
  struct Case {
    float low, high, increment;
  };
  const Case cases[] = {
      {0, 50, 10},   // 300
      {0, 17, 10},   // 102: ticks at 0 and 10 only
      {0, 16, 1},    // 96
      {-4, 8, 1},    // 72
      {0, 1, 0.1f},  // 6
      // No positive range: no increment at all.
      {5, 5, 0},
      {5, 3, 0},
      {0, std::numeric_limits<float>::infinity(), 0},
      {0, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(increment_for_range(c.low, c.high), c.increment) << c.low << " to " << c.high;
  }
}

// With digits 3, the magnitude is scaled by 1.01 before the log, so 99.5 counts as three integer
// digits and gets no decimals. Magnitudes up to 1e-5, 0 included, count as one digit and get two
// decimals. Infinities and NaN get none, as printf writes them.
TEST(FormatNumber, ThreeSignificantDigits) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {
      {0, "0.00"},      {40, "40.0"},   {99.5, "100"},      {1500, "1500"},
      {0.05, "0.0500"}, {-40, "-40.0"}, {0.000001, "0.00"}, {1e20, "100000000000000000000"},
      {INF, "inf"},     {-INF, "-inf"}, {NaN, "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number(c.v, 3), c.text) << c.v;
}

TEST(ToPixel, TruncatesTowardZeroAndSaturates) {
  struct Case {
    double v;
    int pixel;
  };
  // Only values strictly between -2147483649 and 2147483648 are cast directly, so 2147483647.5 and
  // -2147483648.75 truncate within range. Anything beyond saturates, and NaN gives INT_MIN.
  const Case cases[] = {
      {60.9, 60},
      {-0.5, 0},
      {-1.7, -1},
      {2147483647.5, INT_MAX},
      {1e300, INT_MAX},
      {INF, INT_MAX},
      {-1e300, INT_MIN},
      {-INF, INT_MIN},
      {NaN, INT_MIN},
      // Both sides of the ends of the int range.
      {2147483646.999, 2147483646},
      {2147483647.0, INT_MAX},
      {2147483648.0, INT_MAX},
      {-2147483647.5, -2147483647},
      {-2147483648.0, INT_MIN},
      {-2147483648.75, INT_MIN},
      {-2147483649.0, INT_MIN},
      {-2147483650.0, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(to_pixel(c.v), c.pixel) << c.v;
}

}  // namespace
