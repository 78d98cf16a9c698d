/*
 * Checks the title drawing on the RAM device fixture. Each test paints the whole surface in the
 * foreground colour and draws. It then compares the snapshot with expected_text_over_foreground,
 * which renders the listed (x, y, quarter turns, text) entries over the same foreground. The tests
 * cover the placement of the four kinds of title, the switches and drawing order, the rotation
 * arithmetic, and clipping or skipping at the display edges.
 */
#include "layout/titles.h"

#include <climits>

#include "layout/chart_canvas_test_support.h"
#include "layout/series.h"

namespace {

using chart_canvas::ChartCanvasTest;
using chart_canvas::count_set;
using chart_canvas::paint;
using chart_canvas::snapshot;
using chart_canvas::surface_difference;

using Titles = ChartCanvasTest;

TEST_F(Titles, WorkedPlacementOnTheRamDevice) {
  doc.TITLEC = "Quarter";
  doc.TITLEV = "Sales";
  doc.first_title = "First line";
  doc.second_title = "Second";
  chart.x_axis_title = {TitleRef::Kind::titlec, 0};
  chart.y_axis_title = {TitleRef::Kind::titlev, 0};
  const auto expected = chart_canvas::expected_text_over_foreground({{120, 0, 0, "Quarter"},
                                                                     {17, 87, 1, "Sales"},
                                                                     {120, 326, 0, "First line"},
                                                                     {120, 309, 0, "Second"}});
  paint(graphics_canvas().foreground());
  draw_titles(canvas, chart);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
  // The main Y title's erased box reaches from x = 3 to x = 17.
  EXPECT_EQ(count_set({2, 87, 2, 132}), 46);
  EXPECT_EQ(count_set({18, 87, 18, 132}), 46);
  // Inside the box, erasing leaves fewer set pixels than the full 15 × 46.
  EXPECT_LT(count_set({3, 87, 17, 132}), 15 * 46);
}

TEST_F(Titles, SwitchesAndOrder) {
  doc.TITLEC = "Quarter";
  doc.first_title = "First line";
  doc.second_title = "Second";
  chart.x_axis_title = {TitleRef::Kind::titlec, 0};
  chart.y_axis_title = {TitleRef::Kind::absent, 0};
  doc.MAINTITLE = 0;
  // A floating title drawn last erases what lies under it: here the main X title.
  doc.floating_titles = {{0.1f, -0.1f, 0, "   "}, {0.5f, 0.3f, 450, "Up"}};
  const auto expected = chart_canvas::expected_text_over_foreground(
      {{120, 0, 0, "Quarter"}, {120, 0, 0, "   "}, {360, 174, 1, "Up"}});
  paint(graphics_canvas().foreground());
  draw_titles(canvas, chart);
  EXPECT_EQ(surface_difference(snapshot(), expected), "");

  // With every switch now off, nothing is drawn, even though a Y title is set. The whole 720 × 348
  // display keeps its foreground.
  doc.MAINXTITLE = doc.YTITLE = doc.FLOATTITLES = 0;
  doc.TITLEV = "Sales";
  chart.y_axis_title = {TitleRef::Kind::titlev, 0};
  paint(graphics_canvas().foreground());
  draw_titles(canvas, chart);
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 720 * 348);
}

TEST_F(Titles, RotationIsCountedInQuarterTurns) {
  const struct {
    int rotation, q;
  } cases[] = {{0, 0},    {45, 0},   {89, 0},      {90, 1},     {179, 1}, {180, 2},
               {270, 3},  {359, 3},  {360, 0},     {450, 1},    {-45, 0}, {-90, 3},
               {-180, 2}, {-270, 1}, {INT_MAX, 1}, {INT_MIN, 3}};
  for (const auto& c : cases) {
    const auto expected = chart_canvas::expected_text_over_foreground({{300, 150, c.q, "AB"}});
    paint(graphics_canvas().foreground());
    draw_rotated_text(canvas, 300, 150, c.rotation, "AB");
    EXPECT_EQ(surface_difference(snapshot(), expected), "") << "rotation " << c.rotation;
  }
}

// Every call in the first part must leave the surface untouched. This covers empty and null text,
// a title x far past the plot box, and boxes that lie wholly off the display, including ones whose
// ends would overflow int.
TEST_F(Titles, NothingOrOnlyTheVisiblePartAtTheDisplayEdges) {
  paint(graphics_canvas().foreground());
  draw_rotated_text(canvas, 300, 150, 0, "");
  draw_rotated_text(canvas, 300, 150, 0, nullptr);
  draw_title_text(canvas, chart, 3.0f, 0.3f, 0, "Far right");
  draw_rotated_text(canvas, INT_MAX, INT_MAX, 0, "Huge");
  // With quarter turn 2, the box extends left of and above INT_MIN. It is only representable
  // because the arithmetic is done in 64 bits.
  draw_rotated_text(canvas, INT_MIN, INT_MIN, 2, "Huge");
  draw_rotated_text(canvas, -19, 100, 0, "AB");  // box ends at x = -1
  draw_rotated_text(canvas, 100, 348, 0, "AB");  // box starts above the top row
  EXPECT_EQ(count_set(graphics_canvas().displaybox()), 720 * 348);

  // "ABCD" at x = 700 runs past the right edge, so only its visible part is erased and drawn.
  const auto expected = chart_canvas::expected_text_over_foreground({{700, 340, 0, "ABCD"}});
  paint(graphics_canvas().foreground());
  draw_rotated_text(canvas, 700, 340, 0, "ABCD");
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
}

TEST_F(Titles, ChartTextIsMappedAndTruncated) {
  set_ranges(0, 40, 10, 0, 10, 1);
  // (10, 5) maps to (210.25, 174.5).
  const auto expected = chart_canvas::expected_text_over_foreground({{210, 174, 0, "Label"}});
  paint(graphics_canvas().foreground());
  // The fractions are dropped: (210.25, 174.5) is expected to draw at (210, 174).
  draw_chart_text(canvas, chart, 10, 5, 0, "Label");
  EXPECT_EQ(surface_difference(snapshot(), expected), "");
}

}  // namespace
