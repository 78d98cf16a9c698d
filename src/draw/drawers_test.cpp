#include "draw/drawers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>

#include "devices/fg_ram_internal.h"
#include "draw/draw_test_support.h"
#include "layout/chart_lines.h"
#include "platform/numeric.h"

namespace {

// The display's rows, to compare two ways of drawing one picture.
std::vector<uint8_t> surface() {
  std::vector<uint8_t> bits;
  for (int y = 0; y <= MY_YMAX; ++y)
    bits.insert(bits.end(), fg_ram_row(y), fg_ram_row(y) + FG_RAM_ROW_BYTES);
  return bits;
}

// A repeatable random source for the drawing tests that compare two ways of drawing.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  // 0 to n - 1.
  int below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
  }
  // lo to hi in 10,000 steps.
  float real(float lo, float hi) { return lo + (hi - lo) * below(10001) / 10000.0f; }
  // A table cell: mostly `v`, one time in sixty each the empty-cell marker, an omitted
  // cell, 0, -0 or a value far beyond any plot box.
  float now_and_then_odd(float v) {
    switch (below(60)) {
      case 0:
        return MISSING_VALUE;
      case 1:
        return OMIT_VALUE;
      case 2:
        return 0.0f;
      case 3:
        return -0.0f;
      case 4:
        return below(2) ? 1e30f : -1e30f;
      default:
        return v;
    }
  }

 private:
  uint32_t state_;
};

// Chart x 0..10 over the plot box (60, 44, 660, 304): 60.1 pixels per unit across,
// 13.05 up for y -10..10 (zero level at device y 174), z 0..2 at 300.5 per unit.
class DrawersTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    set_ranges(-10, 10);
  }
  void set_ranges(float miny, float maxy) {
    doc.MINX = 0;
    doc.MAXX = 10;
    doc.MINY = miny;
    doc.MAXY = maxy;
    chart.z_minimum = 0;
    chart.z_maximum = 2;
    compute_scale_factors(chart);
  }
  // A series of `points` (kept by the fixture), with no lines.
  Series series_of(std::vector<Point> points) {
    const std::vector<Point>& kept = kept_points.emplace_back(std::move(points));
    Series s;
    s.points.kind = PointSource::Kind::GIVEN;
    s.points.points = kept.data();
    s.points.count = static_cast<int>(kept.size());
    s.given_lines = SeriesLines{};
    s.given_lines->YONX.valid = s.given_lines->XONY.valid = s.given_lines->MEAN.valid = false;
    return s;
  }
  std::deque<std::vector<Point>> kept_points;
  // The series of `list` drawn one by one and drawn as a list (with its batches and
  // passes over what changes nothing), each on a clear display: whether the two
  // pictures are the same. Lines pass over segments in lists of `pass_over_from` points
  // or more.
  bool list_draws_as_one_by_one(ChartType chart_type, const SeriesList& list,
                                size_t pass_over_from = size_t{1} << 18) {
    clear_display();
    for (const Series& series : list) draw(chart_type, series);
    const auto one_by_one = surface();
    clear_display();
    switch (chart_type) {
      case ChartType::bar:
        draw_bar_series_list(canvas, chart, list);
        break;
      case ChartType::scatter:
        draw_scatter_series_list(canvas, chart, list);
        break;
      default:
        draw_line_series_list(canvas, chart, list, pass_over_from);
        break;
    }
    return surface() == one_by_one;
  }
  // Scales that cut the chart now and then: y from a random low, one time in `y_odds`;
  // x moved and stretched, one time in `x_odds`. Then the scale factors.
  void cut_scales_now_and_then(Random& random, int y_odds, int x_odds) {
    if (random.below(y_odds) == 0) {
      doc.MINY = random.real(-50, 40);
      doc.MAXY = doc.MINY + random.real(10, 150);
    }
    if (random.below(x_odds) == 0) {
      const float span = doc.MAXX - doc.MINX;
      doc.MINX += random.real(-0.2f, 0.3f) * span;
      doc.MAXX = doc.MINX + random.real(0.2f, 1.2f) * span;
    }
    compute_scale_factors(chart);
  }
  // Chart ranges without a z range change.
  void set_scales(float minx, float maxx, float miny, float maxy) {
    doc.MINX = minx;
    doc.MAXX = maxx;
    doc.MINY = miny;
    doc.MAXY = maxy;
    compute_scale_factors(chart);
  }
  void draw(ChartType chart_type, const Series& s) {
    switch (chart_type) {
      case ChartType::bar:
        draw_bar_series(canvas, chart, s);
        break;
      case ChartType::scatter:
        draw_scatter_series(canvas, chart, s);
        break;
      default:
        draw_line_series(canvas, chart, s);
        break;
    }
  }
};

constexpr float OMIT = OMIT_VALUE;

TEST_F(DrawersTest, BarStandsOnZeroAndIsAbsZWide) {
  doc.SHADE = 1;  // outlines only, so the box is all that is drawn
  struct Case {
    Point point;
    Box box;
  };
  const Case cases[] = {
      {{5, 4, 2, 3}, {300, 174, 420, 226}},
      {{5, -4, 2, 3}, {300, 122, 420, 174}},   // hangs from 0
      {{5, -4, -2, 3}, {300, 122, 420, 174}},  // negative z: same width
      {{5, 4, 0.5f, 3}, {345, 174, 375, 226}},
  };
  for (const Case& c : cases) {
    clear_display();
    draw_bar_series(canvas, chart, series_of({c.point}));
    const Box& b = c.box;
    int width = b.x2 - b.x1 + 1, height = b.y2 - b.y1 + 1;
    EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 2 * (width + height) - 4)
        << c.point.y << " " << c.point.z;
    for (auto [x, y] : {std::pair{b.x1, b.y1}, {b.x2, b.y1}, {b.x1, b.y2}, {b.x2, b.y2}})
      EXPECT_TRUE(drawn(x, y)) << x << "," << y;
  }
}

TEST_F(DrawersTest, ShadeOverridesThePointsOwnIndex) {
  const Series s = series_of({{5, 4, 2, 3}});
  const Box inside{301, 175, 419, 225};
  draw_bar_series(canvas, chart, s);
  EXPECT_GT(count_drawn(inside), 0);  // hatched with pattern 0
  doc.SHADE = 1;
  clear_display();
  draw_bar_series(canvas, chart, s);
  EXPECT_EQ(count_drawn(inside), 0);
  doc.SHADE = 2;
  clear_display();
  draw_bar_series(canvas, chart, s);
  EXPECT_EQ(count_drawn(inside), 119 * 51);
}

TEST_F(DrawersTest, OmittedCoordinatesDrawNothing) {
  const Series s =
      series_of({{OMIT, 1, 1, 3}, {2, OMIT, 1, 3}, {3, 1, OMIT, 3}, {OMIT, MISSING_VALUE, 1, 3}});
  for (int threed : {0, 1}) {
    for (ChartType type : {ChartType::bar, ChartType::scatter, ChartType::line}) {
      doc.THREED = threed;
      clear_display();
      draw(type, s);
      EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 0)
          << "type " << static_cast<int>(type) << " 3-D " << threed;
    }
  }
}

TEST_F(DrawersTest, LineSegmentsSkipOmittedNeighbours) {
  doc.SHADE = 2;  // solid lines
  // Only the segment from (3, 1) to (4, 1) has two drawable ends: device row 187, x 240..300.
  draw_line_series(canvas, chart,
                   series_of({{1, 1, 1, 3}, {2, OMIT, 1, 3}, {3, 1, 1, 3}, {4, 1, 1, 3}}));
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 61);
  EXPECT_EQ(count_drawn({240, 187, 300, 187}), 61);
}

TEST_F(DrawersTest, ThreeDLinesGetDropLines) {
  set_ranges(0, 10);
  // z = 1 moves a point 0.75 units right and 2.30 up: drop lines stand at device
  // x = 225, 345, 465 from y = 104 up to the displaced point (y 5 -> device 234).
  doc.THREED = 1;
  struct Case {
    const char* name;
    std::vector<Point> points;
    bool at_225, at_345, at_465;
  };
  const Case cases[] = {
      {"three points", {{2, 5, 1, 3}, {4, 5, 1, 3}, {6, 5, 1, 3}}, true, true, true},
      // The first point's only segment is gone; the last has its own drop line.
      {"middle omitted", {{2, 5, 1, 3}, {4, OMIT, 1, 3}, {6, 5, 1, 3}}, false, false, true},
      {"last omitted", {{2, 5, 1, 3}, {4, 5, 1, 3}, {6, OMIT, 1, 3}}, true, false, false},
  };
  for (const Case& c : cases) {
    clear_display();
    draw_line_series(canvas, chart, series_of(c.points));
    EXPECT_EQ(drawn(225, 150), c.at_225) << c.name;
    EXPECT_EQ(drawn(345, 150), c.at_345) << c.name;
    EXPECT_EQ(drawn(465, 150), c.at_465) << c.name;
  }

  // One point: no segment, but its drop line, solid from y 104 to 234.
  clear_display();
  draw_line_series(canvas, chart, series_of({{2, 5, 1, 3}}));
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 131);
  EXPECT_EQ(count_drawn({225, 104, 225, 234}), 131);
  doc.THREED = 0;
  clear_display();
  draw_line_series(canvas, chart, series_of({{2, 5, 1, 3}}));
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 0);
  draw_line_series(canvas, chart, series_of({}));
  doc.THREED = 1;
  draw_line_series(canvas, chart, series_of({}));
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 0);
}

TEST_F(DrawersTest, ThreeDScatterMovesTheMarkerUpAndRight) {
  set_ranges(0, 10);
  doc.SHADE = 2;  // plus marker: its horizontal arm crosses the centre row
  const Series s = series_of({{2, 5, 1, 3}});
  draw_scatter_series(canvas, chart, s);
  EXPECT_TRUE(drawn(180, 174));  // (2, 5) -> (180, 174)
  EXPECT_FALSE(drawn(225, 150));
  doc.THREED = 1;
  clear_display();
  draw_scatter_series(canvas, chart, s);
  EXPECT_FALSE(drawn(180, 174));
  EXPECT_TRUE(drawn(225, 234));  // displaced centre
  EXPECT_TRUE(drawn(225, 104));  // foot of the drop line
  EXPECT_TRUE(drawn(225, 150));
}

TEST_F(DrawersTest, SeriesLinesFollowTheirSwitches) {
  doc.SHADE = 2;
  Series s = series_of({});
  s.given_lines->YONX = {1, 2, 9, 2, 3, true};  // device row 200
  s.given_lines->XONY = {1, 4, 9, 4, 3, true};  // row 226
  s.given_lines->MEAN = {1, 6, 9, 6, 3, true};  // row 252
  struct Case {
    int yonx, xony, mean;
  };
  for (Case c : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 1, 1}, Case{0, 0, 0}}) {
    doc.YONX = c.yonx;
    doc.XONY = c.xony;
    doc.MEAN = c.mean;
    clear_display();
    draw_scatter_series(canvas, chart, s);
    EXPECT_EQ(drawn(300, 200), c.yonx != 0);
    EXPECT_EQ(drawn(300, 226), c.xony != 0);
    EXPECT_EQ(drawn(300, 252), c.mean != 0);
  }
  // A line without defined coordinates is not drawn.
  doc.YONX = doc.XONY = doc.MEAN = 1;
  s.given_lines->XONY.valid = false;
  clear_display();
  draw_bar_series(canvas, chart, s);
  EXPECT_TRUE(drawn(300, 200));
  EXPECT_FALSE(drawn(300, 226));
  EXPECT_TRUE(drawn(300, 252));
}

TEST_F(DrawersTest, CategoryLabelSitsLowerUnderScatterCharts) {
  set_ranges(0, 10);
  doc.row_titles = {"Q1"};
  Series s = series_of({});
  s.name = {TitleRef::Kind::row, 0};
  s.label_position = 1;
  // Bars and lines: y = -10/12 -> device 22; scatter: y = -1 -> 17. Both at x = 120.
  const Box bar_label{118, 22, 142, 40}, scatter_label{118, 17, 142, 35};
  draw_bar_series(canvas, chart, s);
  const std::string bar = picture(bar_label);
  EXPECT_GT(count_drawn(bar_label), 0);
  EXPECT_EQ(count_drawn({0, 0, 719, 21}), 0);
  clear_display();
  draw_line_series(canvas, chart, s);
  EXPECT_EQ(picture(bar_label), bar);
  clear_display();
  draw_scatter_series(canvas, chart, s);
  EXPECT_EQ(picture(scatter_label), bar);

  // No label when XTITLES is off or the series names no title.
  doc.XTITLES = 0;
  clear_display();
  draw_bar_series(canvas, chart, s);
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 0);
  doc.XTITLES = 1;
  s.name = {};
  draw_bar_series(canvas, chart, s);
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 0);
}

TEST_F(DrawersTest, HugeBarIsCutAtThePlotBox) {
  doc.SHADE = 1;
  draw_bar_series(canvas, chart, series_of({{5, 1e30f, 2, 3}}));
  EXPECT_TRUE(drawn(360, 304));
  EXPECT_FALSE(drawn(360, 305));
  EXPECT_TRUE(drawn(300, 250));
}

TEST_F(DrawersTest, UnboundedValuesAndShadesDrawSoundly) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max();
  std::vector<Point> points;
  for (float v : {nan, inf, -inf, 1e30f, -1e30f, big, -big, 0.0f}) {
    points.push_back({v, 1, 1, 3});
    points.push_back({1, v, 1, 4});
    points.push_back({1, 1, v, 5});
    points.push_back({v, v, v, 6});
  }
  Series s = series_of(points);
  s.given_lines->MEAN = {nan, inf, -inf, 1e30f, 3, true};
  doc.MEAN = 1;
  doc.row_titles = {"Label"};
  s.name = {TitleRef::Kind::row, 0};
  s.label_position = nan;
  for (int shade : {0, -7, -1, 1000, 2147483647, -2147483647 - 1}) {
    for (int threed : {0, 1}) {
      for (ChartType type : {ChartType::bar, ChartType::scatter, ChartType::line}) {
        doc.SHADE = shade;
        doc.THREED = threed;
        clear_display();
        draw(type, s);
        EXPECT_EQ(count_drawn_outside(chart.outer_plot_box), 0)
            << shade << threed << static_cast<int>(type);
      }
    }
  }
  // Scale factors that are themselves unbounded (an empty range).
  doc.MAXX = doc.MINX;
  doc.MAXY = doc.MINY;
  chart.z_maximum = chart.z_minimum;
  compute_scale_factors(chart);
  doc.THREED = 1;
  for (ChartType type : {ChartType::bar, ChartType::scatter, ChartType::line}) {
    clear_display();
    draw(type, s);
    EXPECT_EQ(count_drawn_outside(chart.outer_plot_box), 0) << static_cast<int>(type);
  }
}

// A line series is drawn as one batch of device lines; the picture must be that of
// drawing each segment (and in 3-D each drop line) with draw_chart_line in turn. Random
// series over random x ranges mix ordinary points with omitted coordinates, shades that
// change along the series, and values the mapping must saturate or cannot place (huge,
// infinite, NaN, the empty-cell marker).
TEST_F(DrawersTest, LineSeriesMatchesSegmentsDrawnOneByOne) {
  auto displaced = [this](const Point& p, float& x, float& y, float& floor) {
    float depth = p.z * chart.z_pixels_per_unit;
    double dx = 0.15 * (depth / chart.x_pixels_per_unit),
           dy = 0.2 * (depth / chart.y_pixels_per_unit);
    x = narrow_to_float(p.x + dx);
    y = narrow_to_float(p.y + dy);
    floor = narrow_to_float(dy);
  };
  auto skipped = [](const Point& p) { return p.x == OMIT || p.y == OMIT || p.z == OMIT; };
  Random random(11);
  auto below = [&random](int n) { return random.below(n); };
  auto real = [&random](float lo, float hi) { return random.real(lo, hi); };
  const float unplaceable[] = {1e30f,         -1e30f, INFINITY, -INFINITY, NAN,
                               MISSING_VALUE, 3e9f,   -3e9f,    -0.0f,     OMIT};
  auto odd = [&] { return unplaceable[below(sizeof unplaceable / sizeof unplaceable[0])]; };
  for (int round = 0; round < 120; ++round) {
    doc.THREED = round % 4 == 3;
    doc.SHADE = below(4) == 0 ? below(12) - 1 : 0;
    set_ranges(below(3) == 0 ? real(-5, 5) : -10, 10);
    doc.MAXX = below(2) ? 10 : real(10, 2000);
    compute_scale_factors(chart);
    const bool mixed_shades = below(3) == 0;
    const int series_shade = below(14) - 1;
    std::vector<Point> points;
    for (int n = below(300); n > 0; --n) {
      Point p{real(-3, 13), real(-30, 30), real(0, 2), mixed_shades ? below(14) - 1 : series_shade};
      if (below(20) == 0) p.y = OMIT;
      if (below(60) == 0) p.x = OMIT;
      if (below(80) == 0) p.z = OMIT;
      if (below(30) == 0) p.x = odd();
      if (below(30) == 0) p.y = odd();
      points.push_back(p);
    }
    Series series = series_of(points);
    if (below(8) == 0) series.points.count = below(static_cast<int>(points.size()) + 1);
    const size_t count = static_cast<size_t>(series.points.count);
    clear_display();
    for (size_t i = 0; i + 1 < count; ++i) {
      const Point &from = points[i], &to = points[i + 1];
      if (skipped(from) || skipped(to)) continue;
      const int shade = effective_shade(chart, from.shade);
      if (doc.THREED) {
        float ax, ay, af, bx, by, bf;
        displaced(from, ax, ay, af);
        displaced(to, bx, by, bf);
        draw_chart_line(canvas, chart, ax, af, ax, ay, 0);
        draw_chart_line(canvas, chart, ax, ay, bx, by, shade);
      } else {
        draw_chart_line(canvas, chart, from.x, from.y, to.x, to.y, shade);
      }
    }
    if (doc.THREED && count > 0 && !skipped(points[count - 1])) {
      float x, y, floor;
      displaced(points[count - 1], x, y, floor);
      draw_chart_line(canvas, chart, x, floor, x, y, 0);
    }
    const auto one_by_one = surface();
    clear_display();
    draw_line_series(canvas, chart, series);
    ASSERT_EQ(surface(), one_by_one) << "round " << round;
  }
}

// The whole bar chart drawn with narrow bars merged per pixel column must be the
// picture of draw_bar_series on every series in turn. Random charts mix bars from a
// fraction of a pixel to many pixels wide, above and below 0 and beyond the plot box,
// omitted points, all shades, 3-D, series lines and labels (which clear under them).
TEST_F(DrawersTest, MergedBarsMatchBarsDrawnOneByOne) {
  doc.row_titles = {std::string("Row"), std::string("X")};
  Random random(7);
  auto below = [&random](int n) { return random.below(n); };
  auto real = [&random](float lo, float hi) { return random.real(lo, hi); };
  for (int round = 0; round < 90; ++round) {
    doc.THREED = round % 3 == 2;
    doc.SHADE = below(4) == 0 ? below(12) - 1 : 0;
    doc.YONX = below(2);
    doc.MEAN = below(2);
    doc.XTITLES = below(3) == 0;
    set_ranges(below(3) == 0 ? real(-5, 5) : -10, 10);
    doc.MAXX = below(2) ? 10 : real(10, 2000);
    compute_scale_factors(chart);
    std::vector<Series> list;
    for (int s = below(30) + 1; s > 0; --s) {
      std::vector<Point> points;
      const float width = below(3) == 0 ? real(0.001f, 2) : real(0.001f, 0.05f);
      // Now and then a dense series: many narrow bars to a pixel column, as a long
      // table draws them.
      for (int n = round % 10 == 8 ? 1500 : below(25); n > 0; --n) {
        Point p{real(-1, 11), real(-14, 14), width, below(14) - 1};
        if (below(15) == 0) p.y = OMIT;
        if (below(40) == 0) p.y = 0;
        points.push_back(p);
      }
      Series series = series_of(points);
      series.name = TitleRef{TitleRef::Kind::row, below(3)};
      series.label_position = real(0, 10);
      series.given_lines->YONX = {real(0, 10),   real(-10, 10), real(0, 10),
                                  real(-10, 10), below(12),     true};
      series.given_lines->MEAN = {0, real(-10, 10), 10, 0, 3, true};
      series.given_lines->MEAN.y2 = series.given_lines->MEAN.y1;
      list.push_back(series);
    }
    ASSERT_TRUE(list_draws_as_one_by_one(ChartType::bar, SeriesList(list))) << "chart " << round;
  }
}

// The whole line chart drawn with the segments of many series batched together must be
// the picture of draw_line_series on every series in turn. Random charts mix long and
// short series (many series of a few points to a pixel column, as a long table draws
// them as lines), omitted points, all shades, 3-D, series lines and labels (which clear
// under them), and now and then a series longer than one batch.
TEST_F(DrawersTest, BatchedLineSeriesMatchSeriesDrawnOneByOne) {
  doc.row_titles = {std::string("Row"), std::string("X")};
  Random random(5);
  auto below = [&random](int n) { return random.below(n); };
  auto real = [&random](float lo, float hi) { return random.real(lo, hi); };
  for (int round = 0; round < 60; ++round) {
    doc.THREED = round % 3 == 2;
    doc.SHADE = below(4) == 0 ? below(12) - 1 : 0;
    doc.YONX = below(4) == 0;
    doc.MEAN = below(4) == 0;
    doc.XTITLES = below(3) == 0;
    set_ranges(below(3) == 0 ? real(-5, 5) : -10, 10);
    doc.MAXX = below(2) ? 10 : real(10, 2000);
    compute_scale_factors(chart);
    std::vector<Series> list;
    for (int s = below(round % 10 == 4 ? 400 : 30) + 1; s > 0; --s) {
      std::vector<Point> points;
      // Most series a few points in a narrow stretch of x; now and then one longer
      // than a batch of lines.
      const float from = real(-1, 11), width = below(3) == 0 ? real(0.5f, 12) : real(0, 0.05f);
      const int n = round == 7 && s == 1 ? 40000 : below(12);
      for (int k = 0; k < n; ++k) {
        Point p{from + width * static_cast<float>(k) / 12, real(-14, 14), real(0, 2),
                below(14) - 1};
        if (below(15) == 0) p.y = OMIT;
        points.push_back(p);
      }
      Series series = series_of(points);
      series.name = TitleRef{TitleRef::Kind::row, below(3)};
      series.label_position = real(0, 10);
      series.given_lines->MEAN = {0, real(-10, 10), 10, 0, 3, true};
      series.given_lines->MEAN.y2 = series.given_lines->MEAN.y1;
      series.given_lines->YONX = series.given_lines->MEAN;
      series.given_lines->YONX.y2 = real(-10, 10);
      list.push_back(series);
    }
    ASSERT_TRUE(list_draws_as_one_by_one(ChartType::line, SeriesList(list))) << "chart " << round;
  }
}

// A long grouped table in 3-D has most of its bars passed over without being drawn
// (their pixel column is solid up to them already); the picture must still be that of
// every bar drawn one by one. Random tables, mostly dense, mix values above and below
// 0, 0 and -0, missing and omitted cells and values far beyond the plot box, in scales
// that cut the bars at either end, with row labels (which clear under them) and
// exchanged layouts; some charts are flat or show a mean line.
TEST_F(DrawersTest, PassedOverBarsMatchBarsDrawnOneByOne) {
  Random random(11);
  auto below = [&random](int n) { return random.below(n); };
  auto real = [&random](float lo, float hi) { return random.real(lo, hi); };
  for (int round = 0; round < 40; ++round) {
    const int columns = 1 + below(12);
    // From a few bars to a pixel column (a ragged picture) to thousands (a solid one).
    const int rows = round % 3 == 0 ? 20 + below(200) : 300 + below(1500);
    const float low = below(3) == 0 ? real(-100, 0) : real(0, 20);
    const float high = real(30, 100);
    // Mostly low bars and now and then a tall one; or a few heights about a pixel
    // apart, so that a column's next bar often stands one pixel higher.
    const int kind = below(3);
    const float step = (high - low) / 250;
    std::vector<std::vector<float>> table(static_cast<size_t>(rows));
    for (std::vector<float>& row : table)
      for (int c = 0; c < columns; ++c) {
        const float u = real(0, 1);
        float v = kind == 0   ? low + (high - low) * u * u * u * u
                  : kind == 1 ? high - step * below(4)
                              : low + (high - low) * u;
        v = random.now_and_then_odd(v);
        row.push_back(v);
      }
    set_table(table, std::vector<TitleSlot>(static_cast<size_t>(columns) + 1, std::string("T")));
    if (below(4) == 0)
      for (int r = 0; r < rows && r < 100; r += 1 + below(20)) doc.row_titles[r] = "R";
    doc.data_layout = below(4) == 0 ? DataLayout::gcr : DataLayout::grc;
    doc.THREED = round % 8 != 7;
    doc.MEAN = round % 8 == 6;
    doc.XTITLES = 1;
    doc.SHADE = 0;
    build_series(chart);
    cut_scales_now_and_then(random, 3, 4);
    ASSERT_TRUE(list_draws_as_one_by_one(ChartType::bar, chart.series_list)) << "chart " << round;
  }
}

// A pixel column of bars alone in the picture: bars no higher than those drawn are
// passed over, one a pixel or two higher must still be drawn whole (its block, top,
// depth edges and side face).
TEST_F(DrawersTest, BarAPixelHigherThanItsColumnIsDrawn) {
  doc.THREED = 1;
  doc.XTITLES = 0;
  for (int m = 0; m <= 12; ++m) {
    // 6000 rows, three chart units each, 60 units to a pixel: rows 3000 to 3005 share
    // one pixel column, all other cells are missing.
    std::vector<std::vector<float>> table(6000, std::vector<float>{MISSING_VALUE});
    const float heights[] = {50, 40, 50, 50 + 0.1f * static_cast<float>(m), 45, 50};
    for (int i = 0; i < 6; ++i) table[3000 + static_cast<size_t>(i)][0] = heights[i];
    set_table(table, {std::string("T"), std::string("A")});
    build_series(chart);
    set_scales(0, 36000, 0, 100);
    ASSERT_TRUE(list_draws_as_one_by_one(ChartType::bar, chart.series_list))
        << "a bar higher by " << 0.1f * static_cast<float>(m);
  }
}

// The markers of a scatter chart kept back and put down together must give the
// picture of draw_scatter_series on every series in turn. Random charts: grouped
// tables from sparse to solid black, every marker shape and the dot (SHADE), markers
// cut by the plot box at every side, missing and omitted cells, 0, -0 and values far
// off, series lines, labels (which clear under them), lists of points of their own
// shades, and 3-D charts (drawn one by one).
TEST_F(DrawersTest, KeptBackMarkersMatchMarkersDrawnOneByOne) {
  Random random(23);
  auto below = [&random](int n) { return random.below(n); };
  auto real = [&random](float lo, float hi) { return random.real(lo, hi); };
  doc.chart_type = ChartType::scatter;
  const Box outer = chart.outer_plot_box;
  for (int round = 0; round < 40; ++round) {
    doc.THREED = round % 10 == 9;
    // Now and then the outer plot box reaches the display's sides, so that markers
    // reach the last bytes of the rows, past their last whole word.
    chart.outer_plot_box = round % 4 == 1 ? graphics_canvas().displaybox() : outer;
    doc.SHADE = below(4) == 0 ? below(14) - 1 : 0;
    doc.YONX = below(6) == 0;
    doc.MEAN = below(6) == 0;
    doc.XTITLES = below(2);
    if (round % 5 == 4) {
      // Points of their own shades.
      set_ranges(below(3) == 0 ? real(-5, 5) : -10, 10);
      doc.MAXX = below(2) ? 10 : real(10, 2000);
      compute_scale_factors(chart);
      std::vector<Series> list;
      for (int s = below(20) + 1; s > 0; --s) {
        std::vector<Point> points;
        for (int n = below(300); n > 0; --n) {
          Point p{real(-1, 11), real(-12, 12), 1, below(20) - 3};
          if (below(15) == 0) p.y = OMIT;
          points.push_back(p);
        }
        Series series = series_of(points);
        series.name = TitleRef{TitleRef::Kind::row, below(3)};
        series.label_position = real(0, 10);
        series.given_lines->YONX = {real(0, 10), real(-10, 10), real(0, 10), real(-10, 10),
                                    3,           true};
        list.push_back(series);
      }
      doc.row_titles = {std::string("Row"), std::string("X")};
      ASSERT_TRUE(list_draws_as_one_by_one(ChartType::scatter, SeriesList(list)))
          << "chart " << round;
      continue;
    }
    const int columns = 1 + below(12);
    const int rows = round % 3 == 0 ? 5 + below(100) : 300 + below(2000);
    const float low = below(3) == 0 ? real(-100, 0) : real(0, 20);
    const float high = real(30, 100);
    std::vector<std::vector<float>> table(static_cast<size_t>(rows));
    for (std::vector<float>& row : table)
      for (int c = 0; c < columns; ++c) {
        float v = real(low, high);
        v = random.now_and_then_odd(v);
        row.push_back(v);
      }
    set_table(table, std::vector<TitleSlot>(static_cast<size_t>(columns) + 1, std::string("T")));
    if (below(3) == 0)
      for (int r = 0; r < rows && r < 100; r += 1 + below(20)) doc.row_titles[r] = "R";
    doc.data_layout = below(4) == 0 ? DataLayout::gcr : DataLayout::grc;
    build_series(chart);
    cut_scales_now_and_then(random, 3, 3);
    ASSERT_TRUE(list_draws_as_one_by_one(ChartType::scatter, chart.series_list))
        << "chart " << round;
  }
}

// A label clears the box under its text, over the markers of the rows before it; the
// rows after it draw over the label. A long grouped table whose markers reach down
// into the labels' boxes (just under the outer plot box) must come out as drawn one
// row at a time, whatever the marker shape.
TEST_F(DrawersTest, LabelsOfALongTableClearTheMarkersOfTheRowsBeforeThem) {
  doc.chart_type = ChartType::scatter;
  std::vector<std::vector<float>> table(400);
  for (size_t r = 0; r < table.size(); ++r)
    for (size_t j = 0; j < 4; ++j)
      table[r].push_back(-10.05f - 0.05f * static_cast<float>((r * 4 + j) % 19));
  set_table(table, std::vector<TitleSlot>(5, std::string("T")));
  for (size_t r = 2; r < 100; r += 4) doc.row_titles[r] = "WWW";
  doc.data_layout = DataLayout::grc;
  build_series(chart);
  set_ranges(-10, 10);  // the labels' boxes reach two rows into the outer plot box
  doc.MAXX = 2000;      // a row of markers every 1.5 pixels
  compute_scale_factors(chart);
  for (int shade = -1; shade < 13; ++shade) {
    doc.SHADE = shade;
    std::vector<uint8_t> pictures[2];
    for (const bool labels : {false, true}) {
      doc.XTITLES = labels;
      clear_display();
      for (const Series& series : chart.series_list) draw_scatter_series(canvas, chart, series);
      pictures[labels] = surface();
      clear_display();
      draw_scatter_series_list(canvas, chart, chart.series_list);
      ASSERT_EQ(surface(), pictures[labels]) << "labels " << labels << ", SHADE " << shade;
    }
    EXPECT_NE(pictures[0], pictures[1]);
  }
}

}  // namespace

// A long line chart has most of its segments passed over without being drawn (their
// pixels are set already, along a kept pixel column or row); the picture must still be
// that of every series drawn one by one. Random tables from sparse to solid: grouped
// layouts (many short steep series to a pixel column) and XY pairs, some with x and y
// exchanged (long series of flat segments to a pixel row), missing and omitted cells,
// 0, -0 and values far off, scales that cut the lines or bring the missing-cell marker
// onto the display, shades, labels and mean lines (which flush and clear).
TEST_F(DrawersTest, PassedOverLinesMatchLinesDrawnOneByOne) {
  Random random(31);
  auto below = [&random](int n) { return random.below(n); };
  auto real = [&random](float lo, float hi) { return random.real(lo, hi); };
  doc.chart_type = ChartType::line;
  for (int round = 0; round < 48; ++round) {
    const int layout = round % 4;  // grouped by rows, by columns, XY, XY exchanged
    const int columns = 2 + below(10);
    const int rows = round % 6 == 0 ? 20 + below(200) : 500 + below(3000);
    // Or values on a grid of one unit a pixel, just at, below and above each pixel's
    // edge, where the box's edges turned into values must be exact.
    const bool grid = below(3) == 0;
    const int pixels = layout == 3 ? 601 : 261;
    const float low = grid ? 0 : real(-50, 20);
    const float high = grid ? static_cast<float>(pixels) : low + real(5, 100);
    auto value = [&]() {
      if (!grid) return real(low, high);
      const auto k = static_cast<float>(below(pixels));
      const int side = below(3);
      return side == 0 ? k : std::nextafter(k, side == 1 ? -1e9f : 1e9f);
    };
    std::vector<std::vector<float>> table(static_cast<size_t>(rows));
    for (size_t r = 0; r < table.size(); ++r)
      for (int c = 0; c < columns; ++c) {
        // Column 0 of an XY table counts the rows; the rest wander or jump.
        if (layout >= 2 && c == 0) {
          table[r].push_back(static_cast<float>(r + 1));
          continue;
        }
        const float v = value();
        table[r].push_back(below(3) == 0 ? random.now_and_then_odd(v) : v);
      }
    set_table(table, std::vector<TitleSlot>(static_cast<size_t>(columns) + 1, std::string("T")));
    if (below(2) == 0)
      for (int r = 0; r < rows && r < 100; r += 1 + below(30)) doc.row_titles[r] = "R";
    doc.data_layout = layout == 0   ? DataLayout::grc
                      : layout == 1 ? DataLayout::gcr
                                    : DataLayout::xy;
    doc.xy_pairs.clear();
    for (int c = 1; c < columns; ++c) {
      const float z = below(8) == 0 ? real(0, 3) : -1.0f;
      doc.xy_pairs.push_back(layout == 3 ? XYPair{c, 0, z} : XYPair{0, c, z});
    }
    doc.THREED = 0;
    doc.MEAN = below(8) == 0;
    doc.XTITLES = below(3) != 0;
    doc.SHADE = below(5) == 0 ? below(12) - 1 : 0;
    build_series(chart);
    // The values' own scale, not one stretched by the values far off.
    float& value_min = layout == 3 ? doc.MINX : doc.MINY;
    float& value_max = layout == 3 ? doc.MAXX : doc.MAXY;
    value_min = low;
    value_max = high;
    if (layout >= 2) {
      float& row_min = layout == 3 ? doc.MINY : doc.MINX;
      float& row_max = layout == 3 ? doc.MAXY : doc.MAXX;
      row_min = 0;
      row_max = static_cast<float>(rows + 1);
    }
    switch (below(6)) {
      case 0:  // cut at either end
        value_min = real(low, high);
        value_max = value_min + real(1, 60);
        break;
      case 1:  // the missing-cell marker on the display
        doc.MAXY = doc.MAXX = 3e10f;
        break;
      default:
        break;
    }
    const float span = doc.MAXX - doc.MINX;
    if (below(4) == 0) {
      doc.MINX += real(-0.2f, 0.3f) * span;
      doc.MAXX = doc.MINX + real(0.2f, 1.2f) * span;
    } else if (below(2) == 0) {  // many series to a pixel column, the labelled ones too
      doc.MAXX = doc.MINX + real(2, 20) * span;
    }
    compute_scale_factors(chart);
    ASSERT_TRUE(list_draws_as_one_by_one(ChartType::line, chart.series_list, 0))
        << "chart " << round;
  }
}

// Series that fall whole in a pixel column's solid box draw no segment, but one with a
// label still draws its label: rows of one short solid steep line, 25 to a pixel column,
// row 40 named.
TEST_F(DrawersTest, ALabelledSeriesInASolidBoxKeepsItsLabel) {
  doc.chart_type = ChartType::line;
  std::vector<std::vector<float>> table(2000, std::vector<float>{5, 5.1f, 5.05f});
  set_table(table, {std::string("T"), std::string("A"), std::string("B")});
  doc.row_titles[40] = "Forty";
  doc.XTITLES = 1;
  doc.SHADE = 1;  // solid lines
  build_series(chart);
  set_scales(0, 60000, 0, 10);
  EXPECT_TRUE(list_draws_as_one_by_one(ChartType::line, chart.series_list, 0));
}
