#include "layout/series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "layout/chart.h"
#include "layout/column_extremes.h"
#include "layout/scales.h"
#include "layout/series_build.h"

namespace {

using series_cells::bits_of;
using series_cells::is_missing;
using series_cells::is_omitted;

// Neither a marker, nor infinite, nor NaN (all exponent bits set).
bool is_finite_value(float v) {
  constexpr uint32_t EXPONENT = 0x7f800000u;
  return !is_missing(v) && !is_omitted(v) && (bits_of(v) & EXPONENT) != EXPONENT;
}

// Running low and high of one coordinate. Markers never count; neither do infinities
// and NaN (an expression cell can hold them), so the range handed to scaling stays
// finite.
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
  // A column's cells, as adding them one by one would: of equal values the last one
  // stays, and the column's extreme is the last of its own.
  void add_column(const ColumnExtremes& c) {
    low = low < c.low ? low : c.low;
    high = high > c.high ? high : c.high;
  }
  // Scaling always sees a range that holds 0.
  double clamped_low() const { return low > 0 ? 0.0 : low; }
  double clamped_high() const { return high < 0 ? 0.0 : high; }
};

// The table as the builders see it: the rows it holds and column_count columns.
int table_rows(const ChartDocument& doc) {
  return stored_rows(doc);
}
int table_columns(const ChartDocument& doc) {
  return std::max(doc.column_count, 0);
}

TitleRef column_title_ref(const ChartDocument& doc, int c) {
  return c >= 0 && c < table_columns(doc) ? TitleRef{TitleRef::Kind::column, c} : TitleRef{};
}

bool is_valid_point(const Point& p) {
  return !is_missing(p.x) && !is_omitted(p.x) && !is_missing(p.y) && !is_omitted(p.y);
}

// The running sums of the statistics: over the points whose x and y both hold values,
// in point order.
struct StatisticsSums {
  int n = 0;
  float sx = 0, sy = 0, sxx = 0, syy = 0;

  void add(const Point& p) {
    if (!is_valid_point(p)) return;
    ++n;
    sx += p.x;
    sy += p.y;
    sxx += p.x * p.x;
    syy += p.y * p.y;
  }
};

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

SeriesStatistics compute_statistics(const Series& series, const StatisticsSums& sums) {
  SeriesStatistics st;
  const int n = sums.n;
  if (n == 0) return st;
  const float sx = sums.sx, sy = sums.sy, sxx = sums.sxx, syy = sums.syy;
  float count = static_cast<float>(n);
  st.has_means = true;
  st.x_mean = sx / count;
  st.y_mean = sy / count;
  float s = 0;
  series.for_each_point([&](const Point& p) {
    if (is_valid_point(p)) s += (p.x - st.x_mean) * (p.y - st.y_mean);
  });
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

// The three lines of a series from x = a to x = b, from its points and their `sums`.
// With `regression` false (all points at one x) every line is the mean line. A line
// with no defined or no finite coordinates is marked invalid and is not drawn.
SeriesLines lines_of(const Series& series, const StatisticsSums& sums, float a, float b, int shade,
                     bool regression) {
  SeriesLines lines;
  SeriesStatistics st = compute_statistics(series, sums);
  if (!st.has_means) {
    lines.YONX = lines.XONY = lines.MEAN = invalid_line(a, b, shade);
    return lines;
  }
  lines.MEAN = make_line(a, st.y_mean, b, st.y_mean, shade);
  if (!regression) {
    lines.YONX = lines.XONY = lines.MEAN;
    return lines;
  }
  if (st.has_y_on_x) {
    lines.YONX = make_line(a, (a - st.x_mean) * st.slope_y_on_x + st.y_mean, b,
                           (b - st.x_mean) * st.slope_y_on_x + st.y_mean, shade);
  } else {
    lines.YONX = invalid_line(a, b, shade);
  }
  if (st.has_x_on_y && st.slope_x_on_y != 0) {
    lines.XONY = make_line(a, (a - st.x_mean) / st.slope_x_on_y + st.y_mean, b,
                           (b - st.x_mean) / st.slope_x_on_y + st.y_mean, shade);
  } else {
    lines.XONY = invalid_line(a, b, shade);
  }
  return lines;
}

// Positions are computed in doubles from the integer counts and narrowed once, so
// each is the float nearest to its exact value.
float position(double v) {
  return static_cast<float>(v);
}

// The y extremes of `count` series of `width` cells, series i starting at cell
// i * step, its cells `stride` apart, in series order (which of 0 and -0 ends up an
// extreme depends on it). No calls in the loop: the extremes stay in registers.
Extremes cell_extremes(const float* cells, size_t count, size_t step, size_t width, size_t stride) {
  Extremes y;
  if (width == 0) return y;  // a table of columns and no rows may hold no block at all
  for (size_t i = 0; i < count; ++i) {
    const float* cell = cells + i * step;
    for (size_t j = 0; j < width; ++j, cell += stride) {
      const float v = *cell;
      if (!is_missing(v)) y.add(v);
    }
  }
  return y;
}

// The cells of a table in row order: every row's cells follow the row before. The
// lowest (highest) zero extreme is the last zero in that order, which is the last zero
// of one of the columns: known when all the columns' zero extremes are the same zero.
bool zero_extremes_agree(const std::vector<ColumnExtremes>& columns, const Extremes& y) {
  for (const ColumnExtremes& c : columns) {
    if (c.low == 0 && y.low == 0 && bits_of(c.low) != bits_of(y.low)) return false;
    if (c.high == 0 && y.high == 0 && bits_of(c.high) != bits_of(y.high)) return false;
  }
  return true;
}

// The y extremes of a table layout's series: every cell of the table, series by
// series, a series being a row (by_rows) or a column.
Extremes table_extremes(const ChartDocument& doc, bool by_rows, ExtremesPass pass) {
  const size_t rows = static_cast<size_t>(table_rows(doc));
  const size_t columns = static_cast<size_t>(table_columns(doc));
  const float* cells = doc.cells.data();
  if (pass == ExtremesPass::by_columns) {
    const std::vector<ColumnExtremes> column = column_extremes(cells, rows, columns);
    Extremes y;
    for (const ColumnExtremes& c : column) y.add_column(c);
    if (!by_rows || zero_extremes_agree(column, y)) return y;
  }
  return by_rows ? cell_extremes(cells, 1, 0, rows * columns, 1)
                 : cell_extremes(cells, columns, 1, rows, columns);
}

// GRC (by_rows) and GCR, GR (by_rows) and GC: one series per row (column). Grouped,
// a series' cells stand side by side in a group, one empty position between groups;
// otherwise all its values stand at one x.
ScalingInput build_table_series(Chart& chart, bool grouped, bool by_rows, ExtremesPass pass) {
  const ChartDocument& doc = chart.doc;
  const int rows = table_rows(doc), columns = table_columns(doc);
  const size_t series_count = static_cast<size_t>(by_rows ? rows : columns);
  const int width = by_rows ? columns : rows;  // cells per series
  const size_t row_length = static_cast<size_t>(columns);
  const Extremes y = table_extremes(doc, by_rows, pass);
  chart.series_list.set_table_series(doc.cells, grouped, by_rows, series_count, width, row_length);
  chart.x_axis_title =
      by_rows ? TitleRef{TitleRef::Kind::titlec} : TitleRef{TitleRef::Kind::first_titleg};
  chart.y_axis_title = TitleRef{TitleRef::Kind::titlev};
  const double count = static_cast<double>(series_count);
  const double x_high = grouped ? (static_cast<double>(width) + 1) * count : 2.0 * count;
  return ScalingInput{0, y.clamped_low(), x_high, y.clamped_high(), 0, 2.0};
}

// How a pair's z is found: a constant, or a column of the table.
enum class ZSource { constant_negated, one, column, unusable };

ZSource z_source(float w, int columns, int& z_column) {
  if (w < 0) return ZSource::constant_negated;
  if (w == 0) return ZSource::one;
  // w is a 1-based column number, truncated; it is compared before it is converted,
  // so no z value can overflow the conversion. NaN ends here too.
  if (!(w >= 1 && w < static_cast<float>(columns) + 1)) return ZSource::unusable;
  z_column = static_cast<int>(w) - 1;
  return ZSource::column;
}

// One pass over the points of an XY series: the running extremes brought up to date;
// returns how many points it has. No calls in the loop: what it keeps up to date
// stays in registers.
int scan_xy_points(const PointSource& source, Extremes& x_extremes, Extremes& y_extremes,
                   Extremes& z_extremes) {
  Extremes x = x_extremes, y = y_extremes, z = z_extremes;
  const float* row = source.cells;
  const auto x_column = static_cast<size_t>(source.x_column);
  const auto y_column = static_cast<size_t>(source.y_column);
  const bool z_from_column = source.z_column >= 0;
  const auto z_column = static_cast<size_t>(z_from_column ? source.z_column : 0);
  int kept = 0;
  for (int r = 0; r < source.count; ++r, row += source.stride) {
    const float px = row[x_column];
    if (is_missing(px)) continue;
    const float py = row[y_column];
    if (is_missing(py) && !is_omitted(px)) continue;
    if (z_from_column) {
      const float v = row[z_column];
      if (!is_missing(v)) z.add(v);
    }
    y.add(py);
    x.add(px);
    ++kept;
  }
  x_extremes = x;
  y_extremes = y;
  z_extremes = z;
  return kept;
}

// XY: one series per XY pair. A pair naming a column the table does not have builds
// no series (it would read undefined cells); it still takes its place in the shade
// numbering and in the choice of axis titles.
ScalingInput build_xy(Chart& chart, ExtremesPass pass) {
  const ChartDocument& doc = chart.doc;
  TitleRef& x_axis_title = chart.x_axis_title;
  TitleRef& y_axis_title = chart.y_axis_title;
  const int rows = table_rows(doc), columns = table_columns(doc);
  // Each column's extremes, when one pass over the table costs less than one pass
  // for each pair: a pair reads two or three cells a row, a column pass all of them
  // at a fraction of the cost.
  std::vector<ColumnExtremes> column;
  if (pass == ExtremesPass::by_columns && rows > 0 &&
      static_cast<size_t>(columns) <= 4 * doc.xy_pairs.size())
    column =
        column_extremes(doc.cells.data(), static_cast<size_t>(rows), static_cast<size_t>(columns));
  Extremes x, y, z;
  x_axis_title = TitleRef{TitleRef::Kind::first_titleg};
  y_axis_title = TitleRef{TitleRef::Kind::titlev};
  std::vector<Series> listed;
  listed.reserve(doc.xy_pairs.size());
  for (size_t s = 0; s < doc.xy_pairs.size(); ++s) {
    const XYPair& pair = doc.xy_pairs[s];
    if (s == 0) {
      x_axis_title = column_title_ref(doc, pair.x_column);
      y_axis_title = column_title_ref(doc, pair.y_column);
    } else if (s == 1) {
      x_axis_title = TitleRef{TitleRef::Kind::first_titleg};
      y_axis_title = TitleRef{TitleRef::Kind::titlev};
    }
    const float w = pair.z_value;
    int z_column = 0;
    ZSource source = z_source(w, columns, z_column);
    if (pair.x_column < 0 || pair.x_column >= columns || pair.y_column < 0 ||
        pair.y_column >= columns || source == ZSource::unusable)
      continue;
    const int shade = static_cast<int>(s) + 3;

    if (source == ZSource::constant_negated) {
      z.low = std::min(z.low, 0.0f);
      float depth = -2 * w;
      if (std::isfinite(depth)) z.high = std::max(z.high, depth);
    }
    Series& series = listed.emplace_back();
    PointSource& points = series.points;
    points.kind = PointSource::Kind::XY;
    points.cells = doc.cells.data();
    points.stride = static_cast<size_t>(columns);
    points.count = rows;
    points.shade = shade;
    points.x_column = pair.x_column;
    points.y_column = pair.y_column;
    points.z_column = source == ZSource::column ? z_column : -1;
    // z when it is not read from a column: -w for a negative w, else 1.
    points.fixed_z = source == ZSource::constant_negated ? -w : 1.0f;
    int kept = 0;
    if (!column.empty() && !column[static_cast<size_t>(pair.x_column)].has_missing &&
        !column[static_cast<size_t>(pair.y_column)].has_missing) {
      // With no x or y missing every row makes a point, and each coordinate counts
      // what its column counts (a missing z only goes uncounted).
      x.add_column(column[static_cast<size_t>(pair.x_column)]);
      y.add_column(column[static_cast<size_t>(pair.y_column)]);
      if (points.z_column >= 0) z.add_column(column[static_cast<size_t>(points.z_column)]);
      kept = rows;
    } else {
      kept = scan_xy_points(points, x, y, z);
    }
    // With no z column every point's z is 1: it counts once, as often as it comes.
    if (source == ZSource::one && kept > 0) z.add(1.0f);
    series.name = TitleRef{};
    // The lines span every x seen so far, this pair's and the earlier pairs'; they are
    // regression lines, worked out from the points when they are shown.
    series.line_from = x.low;
    series.line_to = x.high;
    series.line_shade = shade;
    series.regression = true;
  }
  chart.series_list.set_listed_series(doc.cells, std::move(listed));
  return ScalingInput{x.clamped_low(),  y.clamped_low(), x.clamped_high(),
                      y.clamped_high(), z.clamped_low(), z.clamped_high()};
}

ScalingInput build_for_layout(Chart& chart, ExtremesPass pass) {
  switch (chart.doc.data_layout) {
    case DataLayout::gcr:
      return build_table_series(chart, true, false, pass);
    case DataLayout::gr:
      return build_table_series(chart, false, true, pass);
    case DataLayout::gc:
      return build_table_series(chart, false, false, pass);
    case DataLayout::xy:
      return build_xy(chart, pass);
    case DataLayout::grc:
    default:
      return build_table_series(chart, true, true, pass);
  }
}

}  // namespace

int Series::point_count() const {
  int n = 0;
  for_each_point([&n](const Point&) { ++n; });
  return n;
}

SeriesLines Series::lines() const {
  if (given_lines) return *given_lines;
  StatisticsSums sums;
  for_each_point([&sums](const Point& p) { sums.add(p); });
  return lines_of(*this, sums, line_from, line_to, line_shade, regression);
}

Series SeriesList::operator[](size_t i) const {
  // Made in place: one return of one named series, no copy.
  return layout_ == Layout::LISTED ? listed_[i] : table_series(i);
}

Series SeriesList::table_series(size_t i) const {
  Series series;
  series.points = points_of(i);
  series.name = name_of(i);
  const double width = static_cast<double>(width_);
  const double at = static_cast<double>(i);
  if (layout_ == Layout::GROUPED) {
    series.label_position = position(series.points.base + 1);
    series.line_from = position(series.points.base + 0.3);
    series.line_to = position((width + 1) * (at + 1) - 0.3);
    series.line_shade = static_cast<int>(i) + 3;
    series.regression = true;
  } else {
    series.label_position = series.points.x;
    series.line_from = position(2.0 * at + 0.3);
    series.line_to = position(2.0 * at + 1.7);
    series.line_shade = 3;
    series.regression = false;
  }
  return series;
}

void SeriesList::clear() {
  *this = SeriesList();
}

void SeriesList::set_table_series(const CellBlock& table, bool grouped, bool by_rows, size_t count,
                                  int width, size_t columns) {
  listed_.clear();
  layout_ = grouped ? Layout::GROUPED : Layout::SINGLE;
  table_ = table;
  count_ = count;
  by_rows_ = by_rows;
  width_ = width;
  columns_ = columns;
}

void SeriesList::set_listed_series(const CellBlock& table, std::vector<Series> listed) {
  layout_ = Layout::LISTED;
  table_ = table;
  listed_ = std::move(listed);
  count_ = 0;
}

// A failed allocation leaves as std::bad_alloc, on its way to the program's
// out-of-memory message; the program ends there.
ScalingInput build_series_list(Chart& chart, ExtremesPass pass) {
  // Every series of the old list goes.
  chart.series_list.clear();
  return build_for_layout(chart, pass);
}

void build_series(Chart& chart) {
  ScalingInput in = build_series_list(chart);
  automatic_scaling(chart, in.x_low, in.y_low, in.x_high, in.y_high, in.z_low, in.z_high);
}

void clear_series_list(Chart& chart) {
  chart.series_list.clear();
}
