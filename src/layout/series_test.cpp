#include "layout/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "layout/scales.h"
#include "layout/series_build.h"
#include "shell/startup.h"

namespace {

constexpr float M = MISSING_VALUE;
constexpr float O = OMIT_VALUE;
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class SeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    plot_box = Box{60, 44, 660, 304};
  }
  void TearDown() override { reset_program_state(); }

  static void set_table(const std::vector<std::vector<float>>& rows, int columns) {
    doc.data = rows;
    doc.row_count = static_cast<int>(rows.size());
    doc.column_count = columns;
    doc.column_titles.assign(static_cast<size_t>(columns), TitleSlot{});
  }
  static ScalingInput build(int layout) {
    doc.data_layout = static_cast<DataLayout>(layout);
    return build_series_list();
  }
};

// x and y of every point of a series, in order.
std::vector<std::pair<float, float>> coordinates(const Series& s) {
  std::vector<std::pair<float, float>> out;
  for (const Point& p : s.points) out.emplace_back(p.x, p.y);
  return out;
}

void expect_scaling(const ScalingInput& in, double xl, double yl, double xh, double yh, double zl,
                    double zh) {
  EXPECT_EQ(in.x_low, xl);
  EXPECT_EQ(in.y_low, yl);
  EXPECT_EQ(in.x_high, xh);
  EXPECT_EQ(in.y_high, yh);
  EXPECT_EQ(in.z_low, zl);
  EXPECT_EQ(in.z_high, zh);
}

using XYs = std::vector<std::pair<float, float>>;

TEST_F(SeriesTest, EachRowIsASeriesKeepingOmittedCellsAndDroppingMissingOnes) {
  set_table({{4, O, 6}, {1, M, 3}}, 3);
  ScalingInput in = build(LAYOUT_GRC);
  ASSERT_EQ(series_list.size(), 2u);

  const Series& s0 = series_list[0];
  EXPECT_EQ(s0.point_count, 3);
  EXPECT_EQ(coordinates(s0), (XYs{{1, 4}, {2, O}, {3, 6}}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s0.points[i].z, 1.0f);
    EXPECT_EQ(s0.points[i].shade, i + 3);
  }
  EXPECT_EQ(s0.name, (TitleRef{TitleRef::ROW, 0}));
  EXPECT_EQ(s0.label_position, 1.0f);
  EXPECT_EQ(s0.MEAN.x1, 0.3f);
  EXPECT_EQ(s0.MEAN.x2, 3.7f);
  EXPECT_EQ(s0.MEAN.y1, 5.0f);
  EXPECT_EQ(s0.MEAN.y2, 5.0f);
  // Through (1, 4) and (3, 6): slope 1 both ways.
  EXPECT_FLOAT_EQ(s0.YONX.y1, 3.3f);
  EXPECT_FLOAT_EQ(s0.YONX.y2, 6.7f);
  EXPECT_FLOAT_EQ(s0.XONY.y1, 3.3f);
  EXPECT_FLOAT_EQ(s0.XONY.y2, 6.7f);
  EXPECT_EQ(s0.YONX.shade, 3);
  EXPECT_TRUE(s0.YONX.valid && s0.XONY.valid && s0.MEAN.valid);

  const Series& s1 = series_list[1];
  // The empty cell leaves no point, but the next cell keeps its own position.
  EXPECT_EQ(coordinates(s1), (XYs{{5, 1}, {7, 3}}));
  EXPECT_EQ(s1.points[1].shade, 5);
  EXPECT_EQ(s1.name, (TitleRef{TitleRef::ROW, 1}));
  EXPECT_EQ(s1.label_position, 5.0f);
  EXPECT_EQ(s1.MEAN.x1, 4.3f);
  EXPECT_EQ(s1.MEAN.x2, 7.7f);
  EXPECT_EQ(s1.MEAN.y1, 2.0f);
  EXPECT_EQ(s1.MEAN.shade, 4);

  expect_scaling(in, 0, 0, 8, 6, 0, 2);
  EXPECT_EQ(x_axis_title, TitleRef{TitleRef::TITLEC});
  EXPECT_EQ(y_axis_title, TitleRef{TitleRef::TITLEV});

  build_series();
  EXPECT_EQ(doc.MINX, 0);
  EXPECT_EQ(doc.MAXX, 8);
  EXPECT_EQ(doc.XINC, 1);
  EXPECT_EQ(doc.MINY, 0);
  EXPECT_EQ(doc.MAXY, 6);
  EXPECT_EQ(doc.YINC, 1);
  EXPECT_EQ(z_minimum, 0);
  EXPECT_EQ(z_maximum, 2);
  EXPECT_EQ(z_increment, 1);
  EXPECT_EQ(x_pixels_per_unit, 601 / 8.0f);
}

TEST_F(SeriesTest, XYPairsDropMissingPointsAndRegressOverTheRest) {
  set_table({{1, 2}, {3, M}, {O, 5}, {4, 6}}, 2);
  doc.xy_pairs = {XYPair{0, 1, -1.0f}};
  ScalingInput in = build(LAYOUT_XY);
  ASSERT_EQ(series_list.size(), 1u);
  const Series& s = series_list[0];
  EXPECT_EQ(coordinates(s), (XYs{{1, 2}, {O, 5}, {4, 6}}));
  for (const Point& p : s.points) {
    EXPECT_EQ(p.z, 1.0f);
    EXPECT_EQ(p.shade, 3);
  }
  EXPECT_EQ(s.name, TitleRef{});
  // Statistics over (1, 2) and (4, 6) only: the regression lines both join them.
  for (const LineRecord* line : {&s.YONX, &s.XONY}) {
    EXPECT_EQ(line->x1, 1.0f);
    EXPECT_EQ(line->y1, 2.0f);
    EXPECT_EQ(line->x2, 4.0f);
    EXPECT_EQ(line->y2, 6.0f);
    EXPECT_TRUE(line->valid);
  }
  EXPECT_EQ(s.MEAN.y1, 4.0f);
  EXPECT_EQ(s.MEAN.y2, 4.0f);
  // The omitted x does not count, its y 5 does (but 6 is higher).
  expect_scaling(in, 0, 0, 4, 6, 0, 2);
  EXPECT_EQ(x_axis_title, (TitleRef{TitleRef::COLUMN, 0}));
  EXPECT_EQ(y_axis_title, (TitleRef{TitleRef::COLUMN, 1}));
}

// The other table layouts on one table: rows (1, 2, 3) and (4, empty, 6).
TEST_F(SeriesTest, TableLayoutsPlaceSeriesByLayout) {
  struct Case {
    int layout;
    size_t series_count;
    XYs second;  // points of the second series
    std::vector<int> second_shades;
    float label, a, b;
    TitleRef name, x_title;
    double x_high;
    float mean;
    int line_shade;
  };
  const Case cases[] = {
      {LAYOUT_GCR,
       3,
       {{4, 2}},
       {3},
       4,
       3.3f,
       5.7f,
       {TitleRef::COLUMN, 1},
       {TitleRef::FIRST_TITLEG},
       9,
       2,
       4},
      {LAYOUT_GR,
       2,
       {{3, 4}, {3, 6}},
       {3, 3},
       3,
       2.3f,
       3.7f,
       {TitleRef::ROW, 1},
       {TitleRef::TITLEC},
       4,
       5,
       3},
      {LAYOUT_GC,
       3,
       {{3, 2}},
       {3},
       3,
       2.3f,
       3.7f,
       {TitleRef::COLUMN, 1},
       {TitleRef::FIRST_TITLEG},
       6,
       2,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DATA_LAYOUT_NAMES[c.layout]);
    set_table({{1, 2, 3}, {4, M, 6}}, 3);
    ScalingInput in = build(c.layout);
    ASSERT_EQ(series_list.size(), c.series_count);
    const Series& s = series_list[1];
    EXPECT_EQ(coordinates(s), c.second);
    for (size_t i = 0; i < s.points.size(); ++i) EXPECT_EQ(s.points[i].shade, c.second_shades[i]);
    EXPECT_EQ(s.label_position, c.label);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.MEAN.x1, c.a);
    EXPECT_EQ(s.MEAN.x2, c.b);
    EXPECT_EQ(s.MEAN.y1, c.mean);
    EXPECT_EQ(s.MEAN.y2, c.mean);
    EXPECT_EQ(s.MEAN.shade, c.line_shade);
    if (c.layout != LAYOUT_GCR) {
      // All values at one x: every line is the mean line.
      for (const LineRecord* line : {&s.YONX, &s.XONY}) {
        EXPECT_EQ(line->x1, c.a);
        EXPECT_EQ(line->y1, c.mean);
        EXPECT_EQ(line->y2, c.mean);
        EXPECT_EQ(line->shade, 3);
        EXPECT_TRUE(line->valid);
      }
    }
    expect_scaling(in, 0, 0, c.x_high, 6, 0, 2);
    EXPECT_EQ(x_axis_title, c.x_title);
    EXPECT_EQ(y_axis_title, TitleRef{TitleRef::TITLEV});
  }
}

TEST_F(SeriesTest, EmptyTableBuildsNoSeries) {
  for (int layout : {LAYOUT_GRC, LAYOUT_GCR, LAYOUT_GR, LAYOUT_GC}) {
    set_table({}, 0);
    ScalingInput in = build(layout);
    EXPECT_TRUE(series_list.empty()) << layout;
    expect_scaling(in, 0, 0, 0, 0, 0, 2);
  }
  build_series();
  EXPECT_EQ(doc.MINY, 0);
  EXPECT_EQ(doc.MAXY, 1);
  EXPECT_EQ(doc.YINC, 0.1f);
}

TEST_F(SeriesTest, RowsFromTheHundredthOnAreUnnamed) {
  std::vector<std::vector<float>> rows(101, std::vector<float>{1});
  for (int layout : {LAYOUT_GRC, LAYOUT_GR}) {
    set_table(rows, 1);
    build(layout);
    ASSERT_EQ(series_list.size(), 101u);
    EXPECT_EQ(series_list[99].name, (TitleRef{TitleRef::ROW, 99}));
    EXPECT_EQ(series_list[100].name, TitleRef{});
    EXPECT_EQ(series_list[100].point_count, 1);  // still built and drawn
  }
}

TEST_F(SeriesTest, AllNegativeValuesStillEndAtZero) {
  set_table({{-3, -7}}, 2);
  expect_scaling(build(LAYOUT_GRC), 0, -7, 3, 0, 0, 2);
}

TEST_F(SeriesTest, NoColumnsGivesSeriesWithoutPoints) {
  set_table({{}, {}}, 0);
  build(LAYOUT_GRC);
  ASSERT_EQ(series_list.size(), 2u);
  EXPECT_EQ(series_list[0].point_count, 0);
  EXPECT_FALSE(series_list[0].MEAN.valid);
}

TEST_F(SeriesTest, XYDepthFromTheZValue) {
  struct Case {
    float w;
    std::vector<float> z;
    double z_low, z_high;
  };
  // Third column: 5, empty, 0.5.
  const Case cases[] = {
      {-1, {1, 1, 1}, 0, 2},
      {-2.5f, {2.5f, 2.5f, 2.5f}, 0, 5},
      {0, {1, 1, 1}, 0, 1},
      // The empty z cell gives depth 1 without touching the z extremes.
      {3, {5, 1, 0.5f}, 0, 5},
      {3.9f, {5, 1, 0.5f}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    set_table({{1, 1, 5}, {2, 2, M}, {3, 3, 0.5f}}, 3);
    doc.xy_pairs = {XYPair{0, 1, c.w}};
    ScalingInput in = build(LAYOUT_XY);
    ASSERT_EQ(series_list.size(), 1u);
    ASSERT_EQ(series_list[0].point_count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(series_list[0].points[i].z, c.z[i]);
    EXPECT_EQ(in.z_low, c.z_low);
    EXPECT_EQ(in.z_high, c.z_high);
  }
}

TEST_F(SeriesTest, XYOmittedXWithEmptyYKeepsItsPlaceOnly) {
  set_table({{O, M}, {2, 8}, {4, 4}}, 2);
  doc.xy_pairs = {XYPair{0, 1, -1}};
  ScalingInput in = build(LAYOUT_XY);
  ASSERT_EQ(series_list.size(), 1u);
  const Series& s = series_list[0];
  EXPECT_EQ(coordinates(s), (XYs{{O, M}, {2, 8}, {4, 4}}));
  EXPECT_EQ(s.MEAN.y1, 6.0f);  // the statistics see (2, 8) and (4, 4) only
  EXPECT_EQ(s.YONX.y1, 8.0f);
  EXPECT_EQ(s.YONX.y2, 4.0f);
  expect_scaling(in, 0, 0, 4, 8, 0, 2);
}

TEST_F(SeriesTest, XYLinesSpanTheExtremesSoFar) {
  set_table({{1, 1, 10, 3}, {2, 3, 12, 1}}, 4);
  doc.first_titleg = "General";
  doc.xy_pairs = {XYPair{0, 1, -1}, XYPair{2, 3, -1}, XYPair{1, 0, -1}};
  ScalingInput in = build(LAYOUT_XY);
  ASSERT_EQ(series_list.size(), 3u);
  EXPECT_EQ(series_list[0].MEAN.x1, 1.0f);
  EXPECT_EQ(series_list[0].MEAN.x2, 2.0f);
  EXPECT_EQ(series_list[1].MEAN.x1, 1.0f);
  EXPECT_EQ(series_list[1].MEAN.x2, 12.0f);
  EXPECT_EQ(series_list[1].YONX.shade, 4);
  EXPECT_EQ(series_list[1].points[0].shade, 4);
  expect_scaling(in, 0, 0, 12, 3, 0, 2);
  // Two or more pairs take the general titles; a third changes nothing.
  EXPECT_EQ(x_axis_title, TitleRef{TitleRef::FIRST_TITLEG});
  EXPECT_EQ(y_axis_title, TitleRef{TitleRef::TITLEV});
}

TEST_F(SeriesTest, XYPairsOutsideTheTableBuildNoSeries) {
  set_table({{1, 2, 3}, {2, 4}}, 3);  // the second row is short: its last cell is missing
  doc.xy_pairs = {
      XYPair{0, 3, -1},                                         // y column beyond the table
      XYPair{-1, 1, -1},   XYPair{0, 1, 4},                     // z column 3 beyond the table
      XYPair{0, 1, 0.5f},                                       // z column 0 before the first
      XYPair{0, 1, 1e30f}, XYPair{0, 1, NaN}, XYPair{0, 2, 2},  // usable
  };
  ScalingInput in = build(LAYOUT_XY);
  ASSERT_EQ(series_list.size(), 1u);
  const Series& s = series_list[0];
  EXPECT_EQ(coordinates(s), (XYs{{1, 3}}));
  EXPECT_EQ(s.points[0].z, 2.0f);
  EXPECT_EQ(s.points[0].shade, 9);  // keeps the shade of its place in the pair list
  expect_scaling(in, 0, 0, 1, 3, 0, 2);
}

TEST_F(SeriesTest, UndefinedLinesAreMarkedInvalid) {
  struct Case {
    const char* what;
    int layout;
    std::vector<float> row;
    bool yonx, xony, mean;
  };
  const Case cases[] = {
      {"no valid points", LAYOUT_GRC, {O, M, O}, false, false, false},
      {"one point", LAYOUT_GRC, {M, 5, M}, false, false, true},
      {"all y equal", LAYOUT_GRC, {2, 2, 2}, true, false, true},
      {"infinite value", LAYOUT_GRC, {1, INF, 2}, false, false, false},
      {"NaN value", LAYOUT_GRC, {1, NaN, 2}, false, false, false},
      {"one x for all", LAYOUT_GR, {1, 2, 4}, true, true, true},
      {"GR without points", LAYOUT_GR, {O, M, O}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_table({c.row}, 3);
    build(c.layout);
    ASSERT_EQ(series_list.size(), 1u);
    const Series& s = series_list[0];
    EXPECT_EQ(s.YONX.valid, c.yonx);
    EXPECT_EQ(s.XONY.valid, c.xony);
    EXPECT_EQ(s.MEAN.valid, c.mean);
    for (const LineRecord* line : {&s.YONX, &s.XONY, &s.MEAN}) {
      if (line->valid) {
        EXPECT_TRUE(std::isfinite(line->y1) && std::isfinite(line->y2));
      }
    }
  }
}

TEST_F(SeriesTest, NonFiniteValuesStayOutOfTheExtremes) {
  set_table({{INF, 3, NaN, -INF, -2}}, 5);
  expect_scaling(build(LAYOUT_GRC), 0, -2, 6, 3, 0, 2);
  set_table({{INF, 1}, {2, NaN}, {3, 4}}, 2);
  doc.xy_pairs = {XYPair{0, 1, -INF}};
  expect_scaling(build(LAYOUT_XY), 0, 0, 3, 4, 0, 0);
}

TEST_F(SeriesTest, RebuildReplacesTheList) {
  set_table({{1, 2}, {3, 4}}, 2);
  build(LAYOUT_GRC);
  ASSERT_EQ(series_list.size(), 2u);
  build(LAYOUT_GCR);
  EXPECT_EQ(series_list.size(), 2u);
  doc.xy_pairs = {XYPair{0, 1, -1}};
  build(LAYOUT_XY);
  EXPECT_EQ(series_list.size(), 1u);
}

}  // namespace
