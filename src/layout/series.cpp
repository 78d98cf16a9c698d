#include "layout/series.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "layout/chart.h"
#include "layout/scales.h"
#include "layout/series_build.h"

namespace {

// Running low and high of one coordinate. Markers never count; neither do infinities
// and NaN (an expression cell can hold them), so the range handed to scaling stays
// finite.
// The cell markers are neither zero nor NaN, so a float equals one exactly when its
// bits are the marker's bits; the tests below compare bits, which costs less.
constexpr uint32_t bits_of(float v) {
  return std::bit_cast<uint32_t>(v);
}
bool is_missing(float v) {
  return bits_of(v) == bits_of(MISSING_VALUE);
}
bool is_omitted(float v) {
  return bits_of(v) == bits_of(OMIT_VALUE);
}
// Neither a marker, nor infinite, nor NaN (all exponent bits set).
bool is_finite_value(float v) {
  constexpr uint32_t EXPONENT = 0x7f800000u;
  return !is_missing(v) && !is_omitted(v) && (bits_of(v) & EXPONENT) != EXPONENT;
}

struct Extremes {
  float low = 1.0e10f;
  float high = -1.0e10f;

  void add(float v) {
    if (!is_finite_value(v)) return;
    // A value equal to the low (high) replaces it: 0 and -0 are told apart that way.
    // Written so that the compiler can use one min (max) instruction.
    low = low < v ? low : v;
    high = high > v ? high : v;
  }
  // Scaling always sees a range that holds 0.
  double clamped_low() const { return low > 0 ? 0.0 : low; }
  double clamped_high() const { return high < 0 ? 0.0 : high; }
};

// The table as the builders see it: row_count rows (never more than are stored) and
// column_count columns, a cell that a short row does not hold reading as missing.
int table_rows(const ChartDocument& doc) {
  return stored_rows(doc);
}
int table_columns(const ChartDocument& doc) {
  return std::max(doc.column_count, 0);
}
float cell(const ChartDocument& doc, int r, int c) {
  return table_row(doc, r)[c];
}

TitleRef row_title_ref(int r) {
  return r < ROW_TITLE_LIMIT ? TitleRef{TitleRef::ROW, r} : TitleRef{};
}
TitleRef column_title_ref(const ChartDocument& doc, int c) {
  return c >= 0 && c < table_columns(doc) ? TitleRef{TitleRef::COLUMN, c} : TitleRef{};
}

// Means and slopes of a series, in 32-bit floats, over the points whose x and y both
// hold values. A quantity whose formula would divide by zero is left undefined.
struct SeriesStatistics {
  bool has_means = false;
  float x_mean = 0, y_mean = 0;
  bool has_y_on_x = false;
  float slope_y_on_x = 0;
  bool has_x_on_y = false;
  float slope_x_on_y = 0;
};

bool is_valid_point(const Point& p) {
  return !is_missing(p.x) && !is_omitted(p.x) && !is_missing(p.y) && !is_omitted(p.y);
}

// The running sums of the statistics, gathered as the points are stored: over the
// points whose x and y both hold values, in point order.
struct StatisticsSums {
  int n = 0;
  float sx = 0, sy = 0, sxx = 0, syy = 0;
};

SeriesStatistics compute_statistics(const std::vector<Point>& points, const StatisticsSums& sums) {
  SeriesStatistics st;
  const int n = sums.n;
  if (n == 0) return st;
  const float sx = sums.sx, sy = sums.sy, sxx = sums.sxx, syy = sums.syy;
  float count = static_cast<float>(n);
  st.has_means = true;
  st.x_mean = sx / count;
  st.y_mean = sy / count;
  float s = 0;
  if (static_cast<size_t>(n) == points.size()) {
    // Every point counts: no need to look at each one again.
    for (const Point& p : points) s += (p.x - st.x_mean) * (p.y - st.y_mean);
  } else {
    for (const Point& p : points) {
      if (is_valid_point(p)) s += (p.x - st.x_mean) * (p.y - st.y_mean);
    }
  }
  float x_spread = sxx - sx * sx / count;
  float y_spread = syy - sy * sy / count;
  if (x_spread != 0) {
    st.has_y_on_x = true;
    st.slope_y_on_x = s / x_spread;
  }
  if (y_spread != 0) {
    st.has_x_on_y = true;
    st.slope_x_on_y = s / y_spread;
  }
  return st;
}

LineRecord make_line(float x1, float y1, float x2, float y2, int shade) {
  LineRecord line{x1, y1, x2, y2, shade, true};
  line.valid = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
  return line;
}

LineRecord invalid_line(float a, float b, int shade) {
  return LineRecord{a, 0, b, 0, shade, false};
}

// The three lines of a series from x = a to x = b. With `regression` false (all
// points at one x) every line is the mean line. A line with no defined or no finite
// coordinates is marked invalid and is not drawn.
void set_lines(Series& series, const StatisticsSums& sums, float a, float b, int shade,
               bool regression) {
  SeriesStatistics st = compute_statistics(series.points, sums);
  if (!st.has_means) {
    series.YONX = series.XONY = series.MEAN = invalid_line(a, b, shade);
    return;
  }
  series.MEAN = make_line(a, st.y_mean, b, st.y_mean, shade);
  if (!regression) {
    series.YONX = series.XONY = series.MEAN;
    return;
  }
  if (st.has_y_on_x) {
    series.YONX = make_line(a, (a - st.x_mean) * st.slope_y_on_x + st.y_mean, b,
                            (b - st.x_mean) * st.slope_y_on_x + st.y_mean, shade);
  } else {
    series.YONX = invalid_line(a, b, shade);
  }
  if (st.has_x_on_y && st.slope_x_on_y != 0) {
    series.XONY = make_line(a, (a - st.x_mean) / st.slope_x_on_y + st.y_mean, b,
                            (b - st.x_mean) / st.slope_x_on_y + st.y_mean, shade);
  } else {
    series.XONY = invalid_line(a, b, shade);
  }
}

// Positions are computed in doubles from the integer counts and narrowed once, so
// each is the float nearest to its exact value.
float position(double v) {
  return static_cast<float>(v);
}

// The cells of series i (row i when by_rows, else column i) that hold a value, as the
// points `make_point(j, v)` of cell j, into `out` (room for `width` points); returns how
// many it kept. The y extremes and the statistics sums are brought up to date. No
// calls in the loop: what it keeps up to date stays in registers.
template <typename MakePoint>
size_t read_table_points(const ChartDocument& doc, Point* out, int i, bool by_rows, int width,
                         MakePoint make_point, Extremes& y_extremes, StatisticsSums& statistics) {
  Extremes y = y_extremes;
  int n = statistics.n;
  float sx = statistics.sx, sy = statistics.sy, sxx = statistics.sxx, syy = statistics.syy;
  Point* next = out;
  auto take = [&](int j, float v) {
    if (is_missing(v)) return;
    const Point p = make_point(j, v);
    *next++ = p;
    y.add(v);
    if (is_valid_point(p)) {
      ++n;
      sx += p.x;
      sy += p.y;
      sxx += p.x * p.x;
      syy += p.y * p.y;
    }
  };
  if (by_rows) {
    const float* cells = table_row(doc, i);
    for (int j = 0; j < width; ++j) take(j, cells[j]);
  } else {
    for (int j = 0; j < width; ++j) take(j, cell(doc, j, i));
  }
  y_extremes = y;
  statistics = StatisticsSums{n, sx, sy, sxx, syy};
  return static_cast<size_t>(next - out);
}

// The points of series i of a table layout, stored in `series` (its array sized once).
template <typename MakePoint>
StatisticsSums store_table_points(const ChartDocument& doc, Series& series, int i, bool by_rows,
                                  int width, MakePoint make_point, Extremes& y) {
  StatisticsSums sums;
  series.points.assign(static_cast<size_t>(width), Point{});
  series.points.resize(
      read_table_points(doc, series.points.data(), i, by_rows, width, make_point, y, sums));
  series.point_count = static_cast<int>(series.points.size());
  return sums;
}

// GRC (by_rows) and GCR: one series per row (column), its cells side by side in a
// group, one empty position between groups.
ScalingInput build_grouped(Chart& chart, bool by_rows) {
  const ChartDocument& doc = chart.doc;
  std::vector<Series>& series_list = chart.series_list;
  TitleRef& x_axis_title = chart.x_axis_title;
  TitleRef& y_axis_title = chart.y_axis_title;
  const int rows = table_rows(doc), columns = table_columns(doc);
  const int series_count = by_rows ? rows : columns;
  const int width = by_rows ? columns : rows;  // cells per series
  Extremes y;
  series_list.reserve(static_cast<size_t>(series_count));
  for (int i = 0; i < series_count; ++i) {
    // Built in its place in the list.
    Series& series = series_list.emplace_back();
    const double base = (static_cast<double>(width) + 1) * i;
    const StatisticsSums sums = store_table_points(
        doc, series, i, by_rows, width,
        [base](int j, float v) {
          return Point{position(base + j + 1), v, 1.0f, j + 3};
        },
        y);
    series.name = by_rows ? row_title_ref(i) : TitleRef{TitleRef::COLUMN, i};
    series.label_position = position(base + 1);
    set_lines(series, sums, position(base + 0.3),
              position((static_cast<double>(width) + 1) * (i + 1) - 0.3), i + 3, true);
  }
  x_axis_title = by_rows ? TitleRef{TitleRef::TITLEC} : TitleRef{TitleRef::FIRST_TITLEG};
  y_axis_title = TitleRef{TitleRef::TITLEV};
  return ScalingInput{
      0,  y.clamped_low(), (static_cast<double>(width) + 1) * series_count, y.clamped_high(), 0,
      2.0};
}

// GR (by_rows) and GC: one series per row (column), all its values at one x.
ScalingInput build_single(Chart& chart, bool by_rows) {
  const ChartDocument& doc = chart.doc;
  std::vector<Series>& series_list = chart.series_list;
  TitleRef& x_axis_title = chart.x_axis_title;
  TitleRef& y_axis_title = chart.y_axis_title;
  const int rows = table_rows(doc), columns = table_columns(doc);
  const int series_count = by_rows ? rows : columns;
  const int width = by_rows ? columns : rows;
  Extremes y;
  series_list.reserve(static_cast<size_t>(series_count));
  for (int i = 0; i < series_count; ++i) {
    // Built in its place in the list.
    Series& series = series_list.emplace_back();
    const float x = position(2.0 * i + 1);
    const StatisticsSums sums = store_table_points(
        doc, series, i, by_rows, width,
        [x](int, float v) {
          return Point{x, v, 1.0f, 3};
        },
        y);
    series.name = by_rows ? row_title_ref(i) : TitleRef{TitleRef::COLUMN, i};
    series.label_position = x;
    set_lines(series, sums, position(2.0 * i + 0.3), position(2.0 * i + 1.7), 3, false);
  }
  x_axis_title = by_rows ? TitleRef{TitleRef::TITLEC} : TitleRef{TitleRef::FIRST_TITLEG};
  y_axis_title = TitleRef{TitleRef::TITLEV};
  return ScalingInput{0, y.clamped_low(), 2.0 * series_count, y.clamped_high(), 0, 2.0};
}

// How a pair's z is found: a constant, or a column of the table.
enum class ZSource { CONSTANT_NEGATED, ONE, COLUMN, UNUSABLE };

ZSource z_source(float w, int columns, int& z_column) {
  if (w < 0) return ZSource::CONSTANT_NEGATED;
  if (w == 0) return ZSource::ONE;
  // w is a 1-based column number, truncated; it is compared before it is converted,
  // so no z value can overflow the conversion. NaN ends here too.
  if (!(w >= 1 && w < static_cast<float>(columns) + 1)) return ZSource::UNUSABLE;
  z_column = static_cast<int>(w) - 1;
  return ZSource::COLUMN;
}

// The points of one XY pair, row by row, into `out` (room for every row); returns how
// many it kept. The running extremes and the statistics sums are brought up to date.
// No calls in the loop: what it keeps up to date stays in registers.
size_t read_xy_points(const ChartDocument& doc, Point* out, int rows, const XYPair& pair,
                      ZSource source, int z_column, int shade, Extremes& x_extremes,
                      Extremes& y_extremes, Extremes& z_extremes, StatisticsSums& statistics) {
  Extremes x = x_extremes, y = y_extremes, z = z_extremes;
  // The sums one by one: kept in a struct they end up shuffled in and out of one
  // register.
  int n = statistics.n;
  float sx = statistics.sx, sy = statistics.sy, sxx = statistics.sxx, syy = statistics.syy;
  const size_t columns = static_cast<size_t>(table_columns(doc));
  const auto x_column = static_cast<size_t>(pair.x_column);
  const auto y_column = static_cast<size_t>(pair.y_column);
  const auto z_cell = static_cast<size_t>(z_column);
  // z when it is not read from a column: -w for a negative w, else 1.
  const float fixed_z = source == ZSource::CONSTANT_NEGATED ? -pair.z_value : 1.0f;
  Point* next = out;
  for (int r = 0; r < rows; ++r) {
    const float* cells = table_row(doc, r);
    const size_t size = columns;
    const float px = x_column < size ? cells[x_column] : MISSING_VALUE;
    if (is_missing(px)) continue;
    const float py = y_column < size ? cells[y_column] : MISSING_VALUE;
    if (is_missing(py) && !is_omitted(px)) continue;
    float pz = fixed_z;
    if (source == ZSource::COLUMN) {
      const float v = z_cell < size ? cells[z_cell] : MISSING_VALUE;
      if (!is_missing(v)) {
        pz = v;
        z.add(v);
      }
    }
    y.add(py);
    x.add(px);
    const Point p{px, py, pz, shade};
    *next++ = p;
    if (is_valid_point(p)) {
      ++n;
      sx += px;
      sy += py;
      sxx += px * px;
      syy += py * py;
    }
  }
  x_extremes = x;
  y_extremes = y;
  z_extremes = z;
  statistics = StatisticsSums{n, sx, sy, sxx, syy};
  return static_cast<size_t>(next - out);
}

// XY: one series per XY pair. A pair naming a column the table does not have builds
// no series (it would read undefined cells); it still takes its place in the shade
// numbering and in the choice of axis titles.
ScalingInput build_xy(Chart& chart) {
  const ChartDocument& doc = chart.doc;
  std::vector<Series>& series_list = chart.series_list;
  TitleRef& x_axis_title = chart.x_axis_title;
  TitleRef& y_axis_title = chart.y_axis_title;
  const int rows = table_rows(doc), columns = table_columns(doc);
  Extremes x, y, z;
  x_axis_title = TitleRef{TitleRef::FIRST_TITLEG};
  y_axis_title = TitleRef{TitleRef::TITLEV};
  series_list.reserve(doc.xy_pairs.size());
  for (size_t s = 0; s < doc.xy_pairs.size(); ++s) {
    const XYPair& pair = doc.xy_pairs[s];
    if (s == 0) {
      x_axis_title = column_title_ref(doc, pair.x_column);
      y_axis_title = column_title_ref(doc, pair.y_column);
    } else if (s == 1) {
      x_axis_title = TitleRef{TitleRef::FIRST_TITLEG};
      y_axis_title = TitleRef{TitleRef::TITLEV};
    }
    const float w = pair.z_value;
    int z_column = 0;
    ZSource source = z_source(w, columns, z_column);
    if (pair.x_column < 0 || pair.x_column >= columns || pair.y_column < 0 ||
        pair.y_column >= columns || source == ZSource::UNUSABLE)
      continue;
    const int shade = static_cast<int>(s) + 3;

    if (source == ZSource::CONSTANT_NEGATED) {
      z.low = std::min(z.low, 0.0f);
      float depth = -2 * w;
      if (std::isfinite(depth)) z.high = std::max(z.high, depth);
    }
    // Built in its place in the list.
    Series& series = series_list.emplace_back();
    StatisticsSums sums;
    series.points.assign(static_cast<size_t>(rows), Point{});
    const size_t kept = read_xy_points(doc, series.points.data(), rows, pair, source, z_column,
                                       shade, x, y, z, sums);
    series.points.resize(kept);
    // With no z column every point's z is 1: it counts once, as often as it comes.
    if (source == ZSource::ONE && !series.points.empty()) z.add(1.0f);
    series.point_count = static_cast<int>(series.points.size());
    series.name = TitleRef{};
    // The lines span every x seen so far, this pair's and the earlier pairs'.
    set_lines(series, sums, x.low, x.high, shade, true);
  }
  return ScalingInput{x.clamped_low(),  y.clamped_low(), x.clamped_high(),
                      y.clamped_high(), z.clamped_low(), z.clamped_high()};
}

}  // namespace

namespace {

ScalingInput build_for_layout(Chart& chart) {
  switch (chart.doc.data_layout) {
    case LAYOUT_GCR:
      return build_grouped(chart, false);
    case LAYOUT_GR:
      return build_single(chart, true);
    case LAYOUT_GC:
      return build_single(chart, false);
    case LAYOUT_XY:
      return build_xy(chart);
    case LAYOUT_GRC:
    default:
      return build_grouped(chart, true);
  }
}

}  // namespace

// A failed allocation leaves as std::bad_alloc, on its way to the program's
// out-of-memory message; the program ends there.
ScalingInput build_series_list(Chart& chart) {
  // Every series of the old list goes; its outer array is kept for the new one.
  chart.series_list.clear();
  return build_for_layout(chart);
}

void build_series(Chart& chart) {
  ScalingInput in = build_series_list(chart);
  automatic_scaling(chart, in.x_low, in.y_low, in.x_high, in.y_high, in.z_low, in.z_high);
}

void clear_series_list(Chart& chart) {
  std::vector<Series>().swap(chart.series_list);
}
