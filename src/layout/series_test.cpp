#include "layout/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "document/table_testing.h"
#include "layout/chart.h"
#include "layout/scales.h"
#include "layout/series_build.h"

namespace {

constexpr float M = MISSING_VALUE;
constexpr float O = OMIT_VALUE;
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// What a built series gives, written out: its points in order, their count, its
// lines, name and label position.
struct FlatSeries {
  int point_count = 0;
  std::vector<Point> points;
  TitleRef name;
  float label_position = 0;
  LineRecord YONX, XONY, MEAN;
};

FlatSeries flat(const Series& series) {
  FlatSeries f;
  series.for_each_point([&f](const Point& p) { f.points.push_back(p); });
  f.point_count = series.point_count();
  f.name = series.name;
  f.label_position = series.label_position;
  const SeriesLines lines = series.lines();
  f.YONX = lines.YONX;
  f.XONY = lines.XONY;
  f.MEAN = lines.MEAN;
  return f;
}

class SeriesTest : public ::testing::Test {
 protected:
  void SetUp() override { chart.plot_box = Box{60, 44, 660, 304}; }

  Chart chart;
  ChartDocument& doc = chart.doc;

  void set_table(const std::vector<std::vector<float>>& rows, int columns) {
    doc.column_count = columns;
    set_table_rows(doc, rows);
    doc.column_titles.assign(static_cast<size_t>(columns), TitleSlot{});
  }
  // Series i of the list as built.
  FlatSeries series(size_t i) const { return flat(chart.series_list[i]); }
  ScalingInput build(DataLayout layout) {
    doc.data_layout = layout;
    return build_series_list(chart);
  }
};

// x and y of every point of a series, in order.
std::vector<std::pair<float, float>> coordinates(const FlatSeries& s) {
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
  ScalingInput in = build(DataLayout::grc);
  ASSERT_EQ(chart.series_list.size(), 2u);

  const FlatSeries s0 = series(0);
  EXPECT_EQ(s0.point_count, 3);
  EXPECT_EQ(coordinates(s0), (XYs{{1, 4}, {2, O}, {3, 6}}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s0.points[i].z, 1.0f);
    EXPECT_EQ(s0.points[i].shade, i + 3);
  }
  EXPECT_EQ(s0.name, (TitleRef{TitleRef::Kind::row, 0}));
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

  const FlatSeries s1 = series(1);
  // The empty cell leaves no point, but the next cell keeps its own position.
  EXPECT_EQ(coordinates(s1), (XYs{{5, 1}, {7, 3}}));
  EXPECT_EQ(s1.points[1].shade, 5);
  EXPECT_EQ(s1.name, (TitleRef{TitleRef::Kind::row, 1}));
  EXPECT_EQ(s1.label_position, 5.0f);
  EXPECT_EQ(s1.MEAN.x1, 4.3f);
  EXPECT_EQ(s1.MEAN.x2, 7.7f);
  EXPECT_EQ(s1.MEAN.y1, 2.0f);
  EXPECT_EQ(s1.MEAN.shade, 4);

  expect_scaling(in, 0, 0, 8, 6, 0, 2);
  EXPECT_EQ(chart.x_axis_title, TitleRef{TitleRef::Kind::titlec});
  EXPECT_EQ(chart.y_axis_title, TitleRef{TitleRef::Kind::titlev});

  build_series(chart);
  EXPECT_EQ(doc.MINX, 0);
  EXPECT_EQ(doc.MAXX, 8);
  EXPECT_EQ(doc.XINC, 1);
  EXPECT_EQ(doc.MINY, 0);
  EXPECT_EQ(doc.MAXY, 6);
  EXPECT_EQ(doc.YINC, 1);
  EXPECT_EQ(chart.z_minimum, 0);
  EXPECT_EQ(chart.z_maximum, 2);
  EXPECT_EQ(chart.z_increment, 1);
  EXPECT_EQ(chart.x_pixels_per_unit, 601 / 8.0f);
}

TEST_F(SeriesTest, XYPairsDropMissingPointsAndRegressOverTheRest) {
  set_table({{1, 2}, {3, M}, {O, 5}, {4, 6}}, 2);
  doc.xy_pairs = {XYPair{0, 1, -1.0f}};
  ScalingInput in = build(DataLayout::xy);
  ASSERT_EQ(chart.series_list.size(), 1u);
  const FlatSeries s = series(0);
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
  EXPECT_EQ(chart.x_axis_title, (TitleRef{TitleRef::Kind::column, 0}));
  EXPECT_EQ(chart.y_axis_title, (TitleRef{TitleRef::Kind::column, 1}));
}

// The other table layouts on one table: rows (1, 2, 3) and (4, empty, 6).
TEST_F(SeriesTest, TableLayoutsPlaceSeriesByLayout) {
  struct Case {
    DataLayout layout;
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
      {DataLayout::gcr,
       3,
       {{4, 2}},
       {3},
       4,
       3.3f,
       5.7f,
       {TitleRef::Kind::column, 1},
       {TitleRef::Kind::first_titleg},
       9,
       2,
       4},
      {DataLayout::gr,
       2,
       {{3, 4}, {3, 6}},
       {3, 3},
       3,
       2.3f,
       3.7f,
       {TitleRef::Kind::row, 1},
       {TitleRef::Kind::titlec},
       4,
       5,
       3},
      {DataLayout::gc,
       3,
       {{3, 2}},
       {3},
       3,
       2.3f,
       3.7f,
       {TitleRef::Kind::column, 1},
       {TitleRef::Kind::first_titleg},
       6,
       2,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DATA_LAYOUT_NAMES[static_cast<int>(c.layout)]);
    set_table({{1, 2, 3}, {4, M, 6}}, 3);
    ScalingInput in = build(c.layout);
    ASSERT_EQ(chart.series_list.size(), c.series_count);
    const FlatSeries s = series(1);
    EXPECT_EQ(coordinates(s), c.second);
    for (size_t i = 0; i < s.points.size(); ++i) EXPECT_EQ(s.points[i].shade, c.second_shades[i]);
    EXPECT_EQ(s.label_position, c.label);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.MEAN.x1, c.a);
    EXPECT_EQ(s.MEAN.x2, c.b);
    EXPECT_EQ(s.MEAN.y1, c.mean);
    EXPECT_EQ(s.MEAN.y2, c.mean);
    EXPECT_EQ(s.MEAN.shade, c.line_shade);
    if (c.layout != DataLayout::gcr) {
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
    EXPECT_EQ(chart.x_axis_title, c.x_title);
    EXPECT_EQ(chart.y_axis_title, TitleRef{TitleRef::Kind::titlev});
  }
}

TEST_F(SeriesTest, EmptyTableBuildsNoSeries) {
  for (DataLayout layout : {DataLayout::grc, DataLayout::gcr, DataLayout::gr, DataLayout::gc}) {
    set_table({}, 0);
    ScalingInput in = build(layout);
    EXPECT_TRUE(chart.series_list.empty()) << static_cast<int>(layout);
    expect_scaling(in, 0, 0, 0, 0, 0, 2);
  }
  build_series(chart);
  EXPECT_EQ(doc.MINY, 0);
  EXPECT_EQ(doc.MAXY, 1);
  EXPECT_EQ(doc.YINC, 0.1f);
}

// Columns and no rows (a chart without data lines): one empty series per column, its
// lines undefined.
TEST_F(SeriesTest, ColumnsWithoutRowsBuildEmptySeries) {
  for (DataLayout layout : {DataLayout::gcr, DataLayout::gc}) {
    set_table({}, 3);
    build(layout);
    ASSERT_EQ(chart.series_list.size(), 3u) << static_cast<int>(layout);
    EXPECT_EQ(series(2).point_count, 0);
    EXPECT_FALSE(series(2).MEAN.valid);
  }
}

TEST_F(SeriesTest, RowsFromTheHundredthOnAreUnnamed) {
  std::vector<std::vector<float>> rows(101, std::vector<float>{1});
  for (DataLayout layout : {DataLayout::grc, DataLayout::gr}) {
    set_table(rows, 1);
    build(layout);
    ASSERT_EQ(chart.series_list.size(), 101u);
    EXPECT_EQ(series(99).name, (TitleRef{TitleRef::Kind::row, 99}));
    EXPECT_EQ(series(100).name, TitleRef{});
    EXPECT_EQ(series(100).point_count, 1);  // still built and drawn
  }
}

TEST_F(SeriesTest, AllNegativeValuesStillEndAtZero) {
  set_table({{-3, -7}}, 2);
  expect_scaling(build(DataLayout::grc), 0, -7, 3, 0, 0, 2);
}

TEST_F(SeriesTest, NoColumnsGivesSeriesWithoutPoints) {
  set_table({{}, {}}, 0);
  build(DataLayout::grc);
  ASSERT_EQ(chart.series_list.size(), 2u);
  EXPECT_EQ(series(0).point_count, 0);
  EXPECT_FALSE(series(0).MEAN.valid);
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
    ScalingInput in = build(DataLayout::xy);
    ASSERT_EQ(chart.series_list.size(), 1u);
    ASSERT_EQ(series(0).point_count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(series(0).points[i].z, c.z[i]);
    EXPECT_EQ(in.z_low, c.z_low);
    EXPECT_EQ(in.z_high, c.z_high);
  }
}

TEST_F(SeriesTest, XYOmittedXWithEmptyYKeepsItsPlaceOnly) {
  set_table({{O, M}, {2, 8}, {4, 4}}, 2);
  doc.xy_pairs = {XYPair{0, 1, -1}};
  ScalingInput in = build(DataLayout::xy);
  ASSERT_EQ(chart.series_list.size(), 1u);
  const FlatSeries s = series(0);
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
  ScalingInput in = build(DataLayout::xy);
  ASSERT_EQ(chart.series_list.size(), 3u);
  EXPECT_EQ(series(0).MEAN.x1, 1.0f);
  EXPECT_EQ(series(0).MEAN.x2, 2.0f);
  EXPECT_EQ(series(1).MEAN.x1, 1.0f);
  EXPECT_EQ(series(1).MEAN.x2, 12.0f);
  EXPECT_EQ(series(1).YONX.shade, 4);
  EXPECT_EQ(series(1).points[0].shade, 4);
  expect_scaling(in, 0, 0, 12, 3, 0, 2);
  // Two or more pairs take the general titles; a third changes nothing.
  EXPECT_EQ(chart.x_axis_title, TitleRef{TitleRef::Kind::first_titleg});
  EXPECT_EQ(chart.y_axis_title, TitleRef{TitleRef::Kind::titlev});
}

TEST_F(SeriesTest, XYPairsOutsideTheTableBuildNoSeries) {
  set_table({{1, 2, 3}, {2, 4}}, 3);  // the second row is short: its last cell is missing
  doc.xy_pairs = {
      XYPair{0, 3, -1},                                         // y column beyond the table
      XYPair{-1, 1, -1},   XYPair{0, 1, 4},                     // z column 3 beyond the table
      XYPair{0, 1, 0.5f},                                       // z column 0 before the first
      XYPair{0, 1, 1e30f}, XYPair{0, 1, NaN}, XYPair{0, 2, 2},  // usable
  };
  ScalingInput in = build(DataLayout::xy);
  ASSERT_EQ(chart.series_list.size(), 1u);
  const FlatSeries s = series(0);
  EXPECT_EQ(coordinates(s), (XYs{{1, 3}}));
  EXPECT_EQ(s.points[0].z, 2.0f);
  EXPECT_EQ(s.points[0].shade, 9);  // keeps the shade of its place in the pair list
  expect_scaling(in, 0, 0, 1, 3, 0, 2);
}

TEST_F(SeriesTest, UndefinedLinesAreMarkedInvalid) {
  struct Case {
    const char* what;
    DataLayout layout;
    std::vector<float> row;
    bool yonx, xony, mean;
  };
  const Case cases[] = {
      {"no valid points", DataLayout::grc, {O, M, O}, false, false, false},
      {"one point", DataLayout::grc, {M, 5, M}, false, false, true},
      {"all y equal", DataLayout::grc, {2, 2, 2}, true, false, true},
      {"infinite value", DataLayout::grc, {1, INF, 2}, false, false, false},
      {"NaN value", DataLayout::grc, {1, NaN, 2}, false, false, false},
      {"one x for all", DataLayout::gr, {1, 2, 4}, true, true, true},
      {"GR without points", DataLayout::gr, {O, M, O}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_table({c.row}, 3);
    build(c.layout);
    ASSERT_EQ(chart.series_list.size(), 1u);
    const FlatSeries s = series(0);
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
  expect_scaling(build(DataLayout::grc), 0, -2, 6, 3, 0, 2);
  set_table({{INF, 1}, {2, NaN}, {3, 4}}, 2);
  doc.xy_pairs = {XYPair{0, 1, -INF}};
  expect_scaling(build(DataLayout::xy), 0, 0, 3, 4, 0, 0);
}

// The series read the cells of the table they were built from: a table read anew (or
// the document gone) changes nothing in them until the next build.
TEST_F(SeriesTest, SeriesKeepTheTableTheyWereBuiltFrom) {
  for (DataLayout layout : {DataLayout::grc, DataLayout::gc, DataLayout::xy}) {
    doc.xy_pairs = {XYPair{0, 1, -1}};
    set_table({{1, 2}, {3, 4}}, 2);
    build(layout);
    const std::vector<std::pair<float, float>> built = coordinates(series(0));
    set_table({{9, 9}, {9, 9}, {9, 9}}, 2);
    EXPECT_EQ(coordinates(series(0)), built) << DATA_LAYOUT_NAMES[static_cast<int>(layout)];
    doc = ChartDocument();
    ASSERT_EQ(chart.series_list.size(), 2u - (layout == DataLayout::xy));
    EXPECT_EQ(coordinates(series(0)), built) << DATA_LAYOUT_NAMES[static_cast<int>(layout)];
  }
}

TEST_F(SeriesTest, RebuildReplacesTheList) {
  set_table({{1, 2}, {3, 4}}, 2);
  build(DataLayout::grc);
  ASSERT_EQ(chart.series_list.size(), 2u);
  build(DataLayout::gcr);
  EXPECT_EQ(chart.series_list.size(), 2u);
  doc.xy_pairs = {XYPair{0, 1, -1}};
  build(DataLayout::xy);
  EXPECT_EQ(chart.series_list.size(), 1u);
}

// The builders read the table, keep the extremes and sum up the statistics in one pass
// with the sums in registers and the marker tests done on bits. They must build what
// the plain way of building does, to the bit: the plain way is written out here (each
// point stored, then the sums and spreads of the stored points in point order, lines
// from the means and slopes) and both are run on random tables.
namespace plain {

struct Extremes {
  float low = 1.0e10f, high = -1.0e10f;
  void add(float v) {
    if (is_marker(v) || !std::isfinite(v)) return;
    if (v <= low) low = v;
    if (v >= high) high = v;
  }
  double clamped_low() const { return low > 0 ? 0.0 : low; }
  double clamped_high() const { return high < 0 ? 0.0 : high; }
};

// The table as rows of any length: a cell that a short row does not hold is empty.
using Rows = std::vector<std::vector<float>>;
float cell(const Rows& table, int r, int c) {
  const std::vector<float>& row = table[static_cast<size_t>(r)];
  return static_cast<size_t>(c) < row.size() ? row[static_cast<size_t>(c)] : M;
}

LineRecord line(float a, float y1, float b, float y2, int shade) {
  return {a,     y1,
          b,     y2,
          shade, std::isfinite(a) && std::isfinite(y1) && std::isfinite(b) && std::isfinite(y2)};
}

void set_lines(FlatSeries& series, float a, float b, int shade, bool regression) {
  auto valid = [](const Point& p) { return !is_marker(p.x) && !is_marker(p.y); };
  int n = 0;
  float sx = 0, sy = 0, sxx = 0, syy = 0, s = 0;
  for (const Point& p : series.points) {
    if (!valid(p)) continue;
    ++n;
    sx += p.x;
    sy += p.y;
    sxx += p.x * p.x;
    syy += p.y * p.y;
  }
  const LineRecord none{a, 0, b, 0, shade, false};
  series.YONX = series.XONY = series.MEAN = none;
  if (n == 0) return;
  const float count = static_cast<float>(n), xm = sx / count, ym = sy / count;
  for (const Point& p : series.points)
    if (valid(p)) s += (p.x - xm) * (p.y - ym);
  series.MEAN = line(a, ym, b, ym, shade);
  if (!regression) {
    series.YONX = series.XONY = series.MEAN;
    return;
  }
  const float x_spread = sxx - sx * sx / count, y_spread = syy - sy * sy / count;
  if (x_spread != 0) {
    const float k = s / x_spread;
    series.YONX = line(a, (a - xm) * k + ym, b, (b - xm) * k + ym, shade);
  }
  if (y_spread != 0 && s / y_spread != 0) {
    const float k = s / y_spread;
    series.XONY = line(a, (a - xm) / k + ym, b, (b - xm) / k + ym, shade);
  }
}

ScalingInput build(const ChartDocument& doc, const Rows& table, std::vector<FlatSeries>& list) {
  // Rows of no cells take no room: all of them are held.
  const int rows = doc.column_count > 0 ? std::min(doc.row_count, static_cast<int>(table.size()))
                                        : std::max(doc.row_count, 0);
  const int columns = doc.column_count;
  Extremes x, y, z;
  if (doc.data_layout == DataLayout::xy) {
    for (size_t s = 0; s < doc.xy_pairs.size(); ++s) {
      const XYPair& pair = doc.xy_pairs[s];
      const float w = pair.z_value;
      const bool z_column = w >= 1 && w < static_cast<float>(columns) + 1;
      if (pair.x_column < 0 || pair.x_column >= columns || pair.y_column < 0 ||
          pair.y_column >= columns || (!(w <= 0) && !z_column))
        continue;
      const int shade = static_cast<int>(s) + 3;
      if (w < 0) {
        z.low = std::min(z.low, 0.0f);
        if (std::isfinite(-2 * w)) z.high = std::max(z.high, -2 * w);
      }
      FlatSeries series;
      for (int r = 0; r < rows; ++r) {
        const float px = cell(table, r, pair.x_column), py = cell(table, r, pair.y_column);
        if (px == M || (py == M && px != O)) continue;
        float pz = w < 0 ? -w : 1.0f;
        if (w == 0) z.add(pz);
        if (z_column && cell(table, r, static_cast<int>(w) - 1) != M) {
          pz = cell(table, r, static_cast<int>(w) - 1);
          z.add(pz);
        }
        y.add(py);
        x.add(px);
        series.points.push_back(Point{px, py, pz, shade});
      }
      series.point_count = static_cast<int>(series.points.size());
      set_lines(series, x.low, x.high, shade, true);
      list.push_back(series);
    }
    return {x.clamped_low(),  y.clamped_low(), x.clamped_high(),
            y.clamped_high(), z.clamped_low(), z.clamped_high()};
  }
  const bool by_rows = doc.data_layout == DataLayout::grc || doc.data_layout == DataLayout::gr;
  const bool grouped = doc.data_layout == DataLayout::grc || doc.data_layout == DataLayout::gcr;
  const int count = by_rows ? rows : columns, width = by_rows ? columns : rows;
  for (int i = 0; i < count; ++i) {
    FlatSeries series;
    const double base = (static_cast<double>(width) + 1) * i;
    for (int j = 0; j < width; ++j) {
      const float v = by_rows ? cell(table, i, j) : cell(table, j, i);
      if (v == M) continue;
      series.points.push_back(grouped ? Point{static_cast<float>(base + j + 1), v, 1.0f, j + 3}
                                      : Point{static_cast<float>(2.0 * i + 1), v, 1.0f, 3});
      y.add(v);
    }
    series.point_count = static_cast<int>(series.points.size());
    // Rows past the hundredth have no title.
    series.name = !by_rows  ? TitleRef{TitleRef::Kind::column, i}
                  : i < 100 ? TitleRef{TitleRef::Kind::row, i}
                            : TitleRef{};
    series.label_position =
        grouped ? static_cast<float>(base + 1) : static_cast<float>(2.0 * i + 1);
    if (grouped)
      set_lines(series, static_cast<float>(base + 0.3),
                static_cast<float>((static_cast<double>(width) + 1) * (i + 1) - 0.3), i + 3, true);
    else
      set_lines(series, static_cast<float>(2.0 * i + 0.3), static_cast<float>(2.0 * i + 1.7), 3,
                false);
    list.push_back(series);
  }
  const double x_high = grouped ? (static_cast<double>(width) + 1) * count : 2.0 * count;
  return {0, y.clamped_low(), x_high, y.clamped_high(), 0, 2.0};
}

}  // namespace plain

// Equal to the bit, so 0 and -0 differ; any NaN matches any NaN (which of two NaNs an
// operation passes on, and so its sign, is up to the compiler's choice of operand
// order, and a line with a NaN is not drawn).
template <typename T>
bool same_bits(T a, T b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string line_difference(const char* name, const LineRecord& a, const LineRecord& b) {
  if (same_bits(a.x1, b.x1) && same_bits(a.y1, b.y1) && same_bits(a.x2, b.x2) &&
      same_bits(a.y2, b.y2) && a.shade == b.shade && a.valid == b.valid)
    return "";
  return std::string(name) + " differs: y1 " + std::to_string(a.y1) + " against " +
         std::to_string(b.y1);
}

TEST_F(SeriesTest, BuildsWhatThePlainBuildBuildsToTheBit) {
  uint32_t state = 3;
  auto below = [&state](int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  };
  const float odd[] = {M, O, 0.0f, -0.0f, INF, -INF, NaN, 3e38f, -3e38f, 1e-42f, 1e10f, 2e10f};
  auto value = [&]() -> float {
    switch (below(8)) {
      case 0:
        return odd[below(sizeof odd / sizeof odd[0])];
      case 1:
        return static_cast<float>(below(7) - 3);  // repeats, exact sums, equal extremes
      case 2:
        return static_cast<float>(below(2000001) - 1000000) / 7.0f;
      default:
        return static_cast<float>(below(20001) - 10000) / 100.0f;
    }
  };
  const DataLayout layouts[] = {DataLayout::xy, DataLayout::grc, DataLayout::gcr, DataLayout::gr,
                                DataLayout::gc};
  for (int round = 0; round < 600; ++round) {
    const int columns = below(7), rows = below(4) == 0 ? below(300) : below(12);
    std::vector<std::vector<float>> table(static_cast<size_t>(rows));
    const bool sparse = below(3) == 0, clean = below(3) == 0;
    // Clean tables are all of one sign, with 0 and -0 among them: either can end up
    // as an extreme.
    const float sign = below(2) ? 1.0f : -1.0f;
    auto clean_value = [&] {
      return below(8) == 0 ? (below(2) ? 0.0f : -0.0f) : sign * static_cast<float>(below(100));
    };
    for (auto& row : table) {
      // Now and then a row shorter than the table (its missing cells read as empty) or
      // longer (its extra cells are not read).
      const int stored = below(6) == 0 ? below(columns + 1) : columns + (below(10) == 0);
      row.resize(static_cast<size_t>(stored));
      for (float& v : row) v = clean ? clean_value() : value();
      if (sparse)
        for (float& v : row)
          if (below(4) == 0) v = below(2) ? M : O;
    }
    set_table(table, columns);
    if (below(8) == 0) doc.row_count = rows + below(3);  // more rows than stored
    doc.xy_pairs.clear();
    for (int n = below(5); n > 0; --n) {
      const float zs[] = {-1.0f, -2.5f, 0.0f, static_cast<float>(below(columns + 2)),
                          1.5f,  NaN,   -INF, -3e38f};
      doc.xy_pairs.push_back(XYPair{below(columns + 2) - 1, below(columns + 2) - 1, zs[below(8)]});
    }
    for (DataLayout layout : layouts) {
      doc.data_layout = layout;
      std::vector<FlatSeries> expected;
      const ScalingInput want = plain::build(doc, table, expected);
      const ScalingInput got = build_series_list(chart);
      const std::string where =
          "round " + std::to_string(round) + " layout " + std::to_string(static_cast<int>(layout));
      ASSERT_TRUE(same_bits(got.x_low, want.x_low) && same_bits(got.x_high, want.x_high) &&
                  same_bits(got.y_low, want.y_low) && same_bits(got.y_high, want.y_high) &&
                  same_bits(got.z_low, want.z_low) && same_bits(got.z_high, want.z_high))
          << where;
      ASSERT_EQ(chart.series_list.size(), expected.size()) << where;
      for (size_t i = 0; i < expected.size(); ++i) {
        const FlatSeries a = flat(chart.series_list[i]), &b = expected[i];
        ASSERT_EQ(a.point_count, b.point_count) << where;
        ASSERT_EQ(a.points.size(), b.points.size()) << where;
        for (size_t k = 0; k < a.points.size(); ++k)
          ASSERT_TRUE(
              same_bits(a.points[k].x, b.points[k].x) && same_bits(a.points[k].y, b.points[k].y) &&
              same_bits(a.points[k].z, b.points[k].z) && a.points[k].shade == b.points[k].shade)
              << where << " series " << i << " point " << k;
        EXPECT_EQ(a.name, b.name) << where << " series " << i;
        EXPECT_TRUE(same_bits(a.label_position, b.label_position)) << where << " series " << i;
        EXPECT_EQ(line_difference("MEAN", a.MEAN, b.MEAN), "") << where << " series " << i;
        EXPECT_EQ(line_difference("YONX", a.YONX, b.YONX), "") << where << " series " << i;
        EXPECT_EQ(line_difference("XONY", a.XONY, b.XONY), "") << where << " series " << i;
      }
    }
  }
}

// The extremes are found from each column's extremes wherever the series' rules allow
// it, else point by point: both ways must give the same build on tables whose columns
// are each of one kind (so that many of them take the column way), every layout, XY
// pairs sharing columns, reading z from a column or fixed.
TEST_F(SeriesTest, ColumnExtremesBuildWhatThePointsBuild) {
  uint32_t state = 5;
  auto below = [&state](int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  };
  const float odd[] = {O, INF, -INF, NaN, 1e30f, -1e30f, 3.4e38f, -3.4e38f, 1e-42f};
  const DataLayout layouts[] = {DataLayout::xy, DataLayout::grc, DataLayout::gcr, DataLayout::gr,
                                DataLayout::gc};
  for (int round = 0; round < 300; ++round) {
    const int columns = 1 + below(12), rows = below(4) == 0 ? below(9) : below(400);
    // Now and then a table of one sign, where a zero is an extreme of many columns.
    const bool one_sign = below(3) == 0;
    const int sign_kind = 3 + below(2);
    std::vector<int> kind(static_cast<size_t>(columns));
    for (int& k : kind) k = one_sign ? (below(4) ? sign_kind : 5) : below(6);
    std::vector<std::vector<float>> table(static_cast<size_t>(rows),
                                          std::vector<float>(static_cast<size_t>(columns)));
    for (auto& row : table) {
      for (size_t c = 0; c < row.size(); ++c) {
        const float n = static_cast<float>(below(20001) - 10000) / 16.0f;
        const float zero = below(2) ? 0.0f : -0.0f;
        switch (kind[c]) {
          case 0:  // numbers only
            row[c] = n;
            break;
          case 1:  // numbers and omitted, infinite, huge cells
            row[c] = below(8) == 0 ? odd[below(sizeof odd / sizeof odd[0])] : n;
            break;
          case 2:  // numbers and missing cells
            row[c] = below(8) == 0 ? M : n;
            break;
          case 3:  // small numbers of one sign, both zeros among them
            row[c] = below(3) == 0 ? zero : static_cast<float>(below(4));
            break;
          case 4:
            row[c] = below(3) == 0 ? zero : -static_cast<float>(below(4));
            break;
          default:  // the same zero throughout, or nothing but markers
            row[c] = below(2) == 0 ? zero : (below(2) ? M : O);
            break;
        }
      }
    }
    set_table(table, columns);
    doc.xy_pairs.clear();
    for (int n = 1 + below(12); n > 0; --n) {
      const float zs[] = {-1.0f, -2.5f, 0.0f, static_cast<float>(1 + below(columns))};
      doc.xy_pairs.push_back(XYPair{below(columns + 1), below(columns), zs[below(4)]});
    }
    for (DataLayout layout : layouts) {
      doc.data_layout = layout;
      const std::string where =
          "round " + std::to_string(round) + " layout " + std::to_string(static_cast<int>(layout));
      const ScalingInput want = build_series_list(chart, ExtremesPass::by_points);
      // The cells stay where they are: the document keeps them.
      std::vector<Series> expected;
      for (const Series& series : chart.series_list) expected.push_back(series);
      const ScalingInput got = build_series_list(chart, ExtremesPass::by_columns);
      ASSERT_TRUE(same_bits(got.x_low, want.x_low) && same_bits(got.x_high, want.x_high) &&
                  same_bits(got.y_low, want.y_low) && same_bits(got.y_high, want.y_high) &&
                  same_bits(got.z_low, want.z_low) && same_bits(got.z_high, want.z_high))
          << where;
      ASSERT_EQ(chart.series_list.size(), expected.size()) << where;
      for (size_t i = 0; i < expected.size(); ++i) {
        const Series a = chart.series_list[i];
        const Series& b = expected[i];
        ASSERT_TRUE(same_bits(a.line_from, b.line_from) && same_bits(a.line_to, b.line_to))
            << where << " series " << i;
        const SeriesLines la = a.lines(), lb = b.lines();
        EXPECT_EQ(line_difference("YONX", la.YONX, lb.YONX), "") << where << " series " << i;
        EXPECT_EQ(a.point_count(), b.point_count()) << where << " series " << i;
      }
    }
  }
}

}  // namespace
