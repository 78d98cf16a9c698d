/*
 * Tests of shade_box, draw_marker, shade_chart_box and draw_chart_marker, checked pixel by pixel
 * on the ChartCanvasTest surface through is_set, count_set, picture and snapshot. The fixture's
 * canvas, chart and doc are shared by every call in a test, and drawing accumulates, so a test
 * repaints the surface between cases. Unless a test sets doc.THREED the bars are flat. The sizes
 * used throughout are a 9 x 14 character cell, a plot box of 60..660 by 44..304, an outer plot box
 * of 51..669 by 30..318 and a display of 0..719 by 0..347.
 */
#include "draw/shading.h"

#include <climits>
#include <cmath>
#include <functional>

#include "layout/chart_canvas_test_support.h"
#include "layout/chart_lines.h"

namespace {

using chart_canvas::ChartCanvasTest;
using chart_canvas::count_set;
using chart_canvas::is_set;
using chart_canvas::paint;
using chart_canvas::picture;
using chart_canvas::snapshot;
using chart_canvas::surface_difference;

using Shading = ChartCanvasTest;

// Edges are inclusive, so the corners count as outline.
bool on_edge(const Box& b, int x, int y) {
  return x == b.x1 || x == b.x2 || y == b.y1 || y == b.y2;
}

// Pixels of `b` that break `expected_inside` strictly inside or are not set on the
// outline; "" when none.
std::string check_bar(const Box& b, const std::function<bool(int, int)>& expected_inside) {
  // The fault list stops growing near 200 characters, so a bar that is wholly wrong still gives a
  // short message.
  std::string faults;
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x) {
      // Outline pixels must always be set, and only the interior follows the expected rule.
      const bool want = on_edge(b, x, y) || expected_inside(x, y);
      if (is_set(x, y) != want && faults.size() < 200)
        faults += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    }
  return faults;
}

// The bar starts at an odd device point (101, 47), yet each rule uses absolute x and y and not the
// offset from the bar's corner. Shades 9, 7 and 10 pick patterns 6, 4 and 7 through shade_box's
// (shade - 3) % 8.
TEST_F(Shading, HatchPatternsAreAnchoredToDeviceCoordinates) {
  // Independent of the table: checkerboard, horizontal bands, vertical bands.
  const struct {
    int shade;
    std::function<bool(int, int)> inside;
  } cases[] = {
      {9, [](int x, int y) { return (x + y) % 2 == 0; }},
      {7, [](int, int y) { return y % 8 < 4; }},
      {10, [](int x, int) { return x % 4 < 2; }},
  };
  for (const auto& c : cases) {
    paint(graphics_canvas().background());
    Box bar{101, 47, 133, 70};
    shade_box(canvas, chart, bar, c.shade);
    EXPECT_EQ(check_bar({101, 47, 133, 70}, c.inside), "") << "shade " << c.shade;
    // The ring one pixel around the bar holds nothing, since the bar adds no pixel beyond its own
    // box.
    EXPECT_EQ(count_set({100, 46, 134, 71}), count_set({101, 47, 133, 70}));
  }
}

TEST_F(Shading, RowHatchingSetsExactlyThePixelsOfThePattern) {
  for (int shade = 3; shade <= 10; ++shade) {
    // The boxes are the whole plot box, a 12 x 12 bar, and a bar three pixels wide whose interior
    // is a single column.
    for (const Box& b : {Box{60, 44, 660, 304}, Box{63, 50, 74, 61}, Box{100, 100, 102, 140}}) {
      // Because the surface starts in the foreground, an interior pixel that the pattern leaves
      // clear shows as a fault unless shade_box really cleared it.
      paint(graphics_canvas().foreground());  // the bar is cleared first
      Box bar = b;
      shade_box(canvas, chart, bar, shade);
      const auto rule = [shade](int x, int y) {
        // The rule restates the layout given for HATCH_PATTERNS. Here x and y are never negative,
        // so % 8 gives the same result as mod8.
        return (HATCH_PATTERNS[shade - 3][x % 8] & (0x80 >> (y % 8))) != 0;
      };
      EXPECT_EQ(check_bar(b, rule), "") << "shade " << shade;
    }
  }
}

TEST_F(Shading, OutlineSolidAndShadesWithoutPattern) {
  const struct {
    int shade;
    bool inside_set;
  } cases[] = {{1, false}, {2, true}, {0, false}, {-1, false}, {-5, false}, {INT_MIN, false}};
  for (const auto& c : cases) {
    paint(graphics_canvas().foreground());
    Box bar{100, 100, 120, 130};
    shade_box(canvas, chart, bar, c.shade);
    EXPECT_EQ(check_bar({100, 100, 120, 130}, [&](int, int) { return c.inside_set; }), "")
        << "shade " << c.shade;
  }
}

TEST_F(Shading, ShadesRepeatEveryEightAboveTen) {
  doc.THREED = 1;
  auto draw_all = [this](int shade) {
    paint(graphics_canvas().background());
    Box bar{100, 60, 140, 200};
    shade_box(canvas, chart, bar, shade);
    draw_marker(canvas, chart, 300, 150, shade);
    draw_styled_line(canvas, chart, 400, 100, 600, 250, shade);
    return snapshot();
  };
  // With (shade - 3) % 8, shade 11 gives 0 like shade 3, and shade 18 gives 7 like shade 10, for
  // the hatch and the marker alike.
  EXPECT_EQ(surface_difference(draw_all(11), draw_all(3)), "");
  EXPECT_EQ(surface_difference(draw_all(18), draw_all(10)), "");
  EXPECT_NE(surface_difference(draw_all(10), draw_all(3)), "");
}

// With qx 2, hx 4, qy 3 and hy 7, the plus at (100, 100) spans x 98..102 and y 97..104. The square
// of shade 5 has its sides at x 198 and 202 and at y 97 and 104.
TEST_F(Shading, MarkersOfAxisAlignedLines) {
  // Cell 9 x 14: quarter widths 2 and 3, half widths 4 and 7.
  draw_marker(canvas, chart, 100, 100, 3);
  EXPECT_EQ(picture({97, 96, 103, 105}),
            ".......\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            ".#####.\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            ".......\n");
  draw_marker(canvas, chart, 200, 100, 5);
  EXPECT_EQ(picture({197, 96, 203, 105}),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
}

// Shades 7 and 8 give the two triangles (k 4 and 5), and together they must match the star of
// shade 10. Shade 2 becomes 3 and so gives the plus.
TEST_F(Shading, StarIsBothTrianglesAndTwoIsAPlus) {
  draw_marker(canvas, chart, 100, 100, 7);
  draw_marker(canvas, chart, 100, 100, 8);
  draw_marker(canvas, chart, 200, 100, 3);
  const auto expected = snapshot();
  paint(graphics_canvas().background());
  draw_marker(canvas, chart, 100, 100, 10);
  draw_marker(canvas, chart, 200, 100, 2);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
}

TEST_F(Shading, EveryMarkerDrawsAroundItsCentre) {
  for (int shade = 3; shade <= 10; ++shade) {
    paint(graphics_canvas().background());
    draw_marker(canvas, chart, 300, 150, shade);
    const int near = count_set({290, 140, 310, 160});
    EXPECT_GT(near, 4) << "shade " << shade;
    // Every set pixel must lie within 10 pixels of the centre.
    EXPECT_EQ(count_set(graphics_canvas().displaybox()), near) << "shade " << shade;
  }
}

// The truncated remainders are -3, -4 and -7. INT_MIN - 3, computed in long long, leaves -3, so
// every one of these draws no marker.
TEST_F(Shading, NegativeMarkerIndexesDrawNothingUnlessAMultipleOfEightBelowThree) {
  for (int shade : {0, -1, -4, INT_MIN}) {
    draw_marker(canvas, chart, 300, 150, shade);
    EXPECT_EQ(count_set(graphics_canvas().displaybox()), 0) << "shade " << shade;
  }
  draw_marker(canvas, chart, 300, 150, -5);  // -5 - 3 = -8: remainder 0, a plus
  const auto plus = snapshot();
  paint(graphics_canvas().background());
  draw_marker(canvas, chart, 300, 150, 3);
  EXPECT_EQ(surface_difference(plus, snapshot()), "");
}

// Each centre lies one pixel outside the outer plot box: left of x 51, above y 318, or right of x
// 669.
TEST_F(Shading, MarkerCentreTestAgainstTheOuterPlotBox) {
  // Outer plot box (51, 30, 669, 318).
  draw_marker(canvas, chart, 50, 100, 3);
  draw_marker(canvas, chart, 100, 319, 5);
  draw_marker(canvas, chart, 670, 318, 1);
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 0);

  // The arm from x 49 to 53 shows only from x 51 on, the edge of the outer plot box.
  draw_marker(canvas, chart, 51, 100, 3);  // on the left edge: drawn, its left arm clipped
  EXPECT_EQ(picture({48, 96, 54, 105}),
            ".......\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            "...###.\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            ".......\n");
}

TEST_F(Shading, DotIsNotClippedButStaysOnTheSurface) {
  // The dot covers x 669..670 and y 318..319, past the outer plot box, because draw_dot clips only
  // to the display.
  draw_marker(canvas, chart, 669, 318, 1);  // outer corner: the dot reaches one pixel beyond
  EXPECT_EQ(picture({668, 317, 671, 320}),
            "....\n"
            ".##.\n"
            ".##.\n"
            "....\n");
  paint(graphics_canvas().background());
  chart.outer_plot_box = graphics_canvas().displaybox();
  // Of the dot's four pixels, only (719, 347) lies inside the 0..719 by 0..347 display.
  draw_marker(canvas, chart, 719, 347, 1);  // would leave the surface: only the centre is written
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 1);
  EXPECT_TRUE(is_set(719, 347));
}

// The cut leaves a top edge at y 304, 41 pixels wide. With dx 9 and dy 7, the back corners sit at
// x1 + dx and x2 + dx, and at y2 + dy and y1 + dy.
TEST_F(Shading, BarAboveTheTopIsCutFlatAndItsDepthStartsAtTheCut) {
  doc.THREED = 1;
  Box bar{100, 44, 140, 400};
  shade_box(canvas, chart, bar, 1);
  EXPECT_EQ(bar, (Box{100, 44, 140, 304}));
  EXPECT_EQ(count_set({100, 304, 140, 304}), 41);
  EXPECT_TRUE(is_set(109, 311));  // back corners of the top face: dx 9, dy 7
  EXPECT_TRUE(is_set(149, 311));
  EXPECT_TRUE(is_set(149, 51));
  EXPECT_FALSE(is_set(120, 308));  // top face stays hollow
  // The fill's seed (141, 303) lies inside the side face, and the face takes in (144, 200).
  EXPECT_TRUE(is_set(144, 200));   // side face filled
  EXPECT_EQ(count_set({0, 312, 719, 347}), 0);
}

// When y1 == y2, shade_box skips the clearing and the flood fill, and the hatch has no interior
// rows. The five depth lines collapse onto the three drawn by hand.
TEST_F(Shading, ZeroHeightBarGetsOutlineAndDepthEdgesOnly) {
  // Around a cleared plot box, so that a side-face fill would flood the plot box.
  doc.THREED = 1;
  auto start = [this] {
    paint(graphics_canvas().foreground());
    fg_fill_box(graphics_canvas().background(), PixelMode::replace, chart.plot_box);
  };
  start();
  draw_styled_line(canvas, chart, 100, 100, 140, 100, 0);  // outline of a flat box
  draw_styled_line(canvas, chart, 100, 100, 109, 107, 0);  // depth edges, dx 9 and dy 7
  draw_styled_line(canvas, chart, 140, 100, 149, 107, 0);
  draw_styled_line(canvas, chart, 109, 107, 149, 107, 0);
  const auto expected = snapshot();

  start();
  Box bar{100, 100, 140, 100};
  shade_box(canvas, chart, bar, 5);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
}

// With dx 9 and dy 7, a bar of height 1 gives 0 * 9 > 7, which is false, so there is no fill.
// Height 2 gives 9 > 7, so its seed lies in the face.
TEST_F(Shading, BarsOneOrTwoPixelsHighFillNothingOutsideTheirSideFace) {
  // The seed of a bar one pixel high lies below the lower slanted edge (which leaves
  // column x2 + 1 at y1 + 1); filling from it would flood the whole display.
  doc.THREED = 1;
  for (int height : {1, 2}) {
    paint(graphics_canvas().background());
    Box bar{100, 100, 140, 100 + height};
    shade_box(canvas, chart, bar, 1);
    EXPECT_EQ(count_set({0, 0, 719, 99}), 0) << height;
    EXPECT_EQ(count_set({150, 0, 719, 347}), 0) << height;
  }
  // From three pixels up the face is filled.
  paint(graphics_canvas().background());
  Box bar{100, 100, 140, 103};
  shade_box(canvas, chart, bar, 1);
  // A bar of height 3 gives 2 * 9 = 18 > 7, so the face is filled through the seed (141, 102).
  EXPECT_TRUE(is_set(141, 102));
  EXPECT_EQ(count_set({0, 0, 719, 99}), 0);
}

TEST_F(Shading, SideFaceIsLeftEmptyWhenTheBackCornerIsClippedAway) {
  doc.THREED = 1;
  // x2 + dx = 669 exceeds 665, so shade_box skips the flood fill.
  chart.outer_plot_box.x2 = 665;
  Box bar{630, 44, 660, 200};
  shade_box(canvas, chart, bar, 1);
  EXPECT_FALSE(is_set(662, 150));  // the open face is not filled
  EXPECT_FALSE(is_set(700, 20));
}

// After the cut each box is inverted, so shade_box returns before drawing, even in 3-D.
TEST_F(Shading, BoxWhollyOutsideThePlotBoxDrawsNothing) {
  doc.THREED = 1;
  for (Box b : {Box{0, 0, 20, 20}, Box{100, 320, 200, 340}, Box{670, 100, 700, 200}}) {
    shade_box(canvas, chart, b, 2);
    EXPECT_EQ(count_set(graphics_canvas().displaybox()), 0);
  }
}

TEST_F(Shading, ChartBoxWithHugeValuesFillsThePlotBoxOnly) {
  set_ranges(0, 40, 10, 0, 10, 1);
  shade_chart_box(canvas, chart, -1e30f, -1e30f, 1e30f, 1e30f, 2);
  // The solid box covers exactly the plot box, 601 by 261 pixels.
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 601 * 261);
  EXPECT_EQ(count_set(chart.plot_box), 601 * 261);
  paint(graphics_canvas().background());
  shade_chart_box(canvas, chart, NAN, NAN, NAN, NAN, 3);
  draw_chart_marker(canvas, chart, NAN, INFINITY, 3);
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 0);
}

TEST_F(Shading, ChartMarkerAndBoxMapTheirCorners) {
  set_ranges(0, 40, 10, 0, 10, 1);
  shade_chart_box(canvas, chart, 10, 0, 20, 5, 1);  // (210, 44) to (360, 174)
  EXPECT_EQ(count_set({0, 0, 719, 347}), count_set({210, 44, 360, 174}));
  EXPECT_TRUE(is_set(210, 44));
  EXPECT_TRUE(is_set(360, 174));
  paint(graphics_canvas().background());
  // A 2x2 dot at (360, 174) covers x 360..361 and y 174..175.
  draw_chart_marker(canvas, chart, 20, 5, 1);  // (360.5, 174.5) truncated
  EXPECT_EQ(count_set({360, 174, 361, 175}), 4);
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 4);
}

}  // namespace
