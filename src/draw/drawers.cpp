// The bar, scatter and line drawers: each paints one series' points, then its mean and
// regression lines, then its category label.
#include "draw/drawers.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "draw/marker_batch.h"
#include "draw/shading.h"
#include "layout/chart_lines.h"
#include "layout/scales.h"
#include "layout/titles.h"
#include "platform/numeric.h"

namespace {

// Below the category label of bar and line charts: one twelfth of the y range; scatter
// charts put it a tenth below, clear of the markers.
constexpr double BAR_LINE_LABEL_DROP = 1.0 / 12.0;
constexpr double SCATTER_LABEL_DROP = 0.1;

// OMIT_VALUE is neither zero nor NaN, so a float equals it exactly when its bits are
// its bits; comparing the bits as integers is the cheaper test.
bool omitted(float v) {
  return std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(OMIT_VALUE);
}

bool skipped(const Point& p) {
  return omitted(p.x) || omitted(p.y) || omitted(p.z);
}

// A point moved along the depth axis by its z, in chart units. The depth in pixels and
// the divisions by the scale factors are floats; the 0.15 and 0.2 factors and the sums
// are doubles, narrowed only at the end.
struct Displaced {
  float x, y;   // the displaced point
  float floor;  // the displaced zero level under it
};

Displaced displace(const Chart& chart, const Point& p) {
  float depth = p.z * chart.z_pixels_per_unit;
  float across = depth / chart.x_pixels_per_unit;
  float up = depth / chart.y_pixels_per_unit;
  double dx = 0.15 * across;
  double dy = 0.2 * up;
  return {narrow_to_float(p.x + dx), narrow_to_float(p.y + dy), narrow_to_float(dy)};
}

// The solid line joining the displaced zero level to the displaced point.
void draw_drop_line(Canvas& canvas, const Chart& chart, const Displaced& d) {
  draw_chart_line(canvas, chart, d.x, d.floor, d.x, d.y, 0);
}

void draw_series_line(Canvas& canvas, const Chart& chart, const LineRecord& line) {
  if (!line.valid) return;
  draw_chart_line(canvas, chart, line.x1, line.y1, line.x2, line.y2,
                  effective_shade(chart, line.shade));
}

// Regression and mean lines, in the fixed order: foreground pixels only. They are
// worked out only when one of them is shown.
void draw_series_lines(Canvas& canvas, const Chart& chart, const Series& series) {
  const ChartDocument& doc = chart.doc;
  if (!doc.YONX && !doc.XONY && !doc.MEAN) return;
  const SeriesLines lines = series.lines();
  if (doc.YONX) draw_series_line(canvas, chart, lines.YONX);
  if (doc.XONY) draw_series_line(canvas, chart, lines.XONY);
  if (doc.MEAN) draw_series_line(canvas, chart, lines.MEAN);
}

// The text of the series' category label, or null when it draws none (an absent or
// empty title draws nothing).
const std::string* label_text(const Chart& chart, const Series& series) {
  return chart.doc.XTITLES ? title_text(chart.doc, series.name) : nullptr;
}

// The category label under the series; it clears the box under its text first.
void draw_label(Canvas& canvas, const Chart& chart, const Series& series, double label_drop) {
  const ChartDocument& doc = chart.doc;
  const std::string* title = label_text(chart, series);
  if (title == nullptr) return;
  // The range is a float difference, as on the axes; the product with the drop and
  // the difference from MINY are worked in double.
  const float range = doc.MAXY - doc.MINY;
  float y =
      narrow_to_float(static_cast<double>(doc.MINY) - static_cast<double>(range) * label_drop);
  draw_chart_text(canvas, chart, series.label_position, y, 0, title->c_str());
}

// The series lines, then the category label.
void draw_lines_and_label(Canvas& canvas, const Chart& chart, const Series& series,
                          double label_drop) {
  draw_series_lines(canvas, chart, series);
  draw_label(canvas, chart, series, label_drop);
}

}  // namespace

namespace {

// A bar through `draw_box` (shade_chart_box or a BarBatch's add).
template <typename DrawBox>
void draw_bar(const Chart& chart, const Point& p, DrawBox&& draw_box) {
  if (skipped(p)) return;
  // Every bar stands on 0 and is |z| wide, centred on x.
  double half = std::fabs(static_cast<double>(p.z)) / 2;
  float x1 = narrow_to_float(p.x - half);
  float x2 = narrow_to_float(p.x + half);
  float y1 = p.y < 0 ? p.y : 0.0f;
  float y2 = p.y > 0 ? p.y : 0.0f;
  draw_box(x1, y1, x2, y2, effective_shade(chart, p.shade));
}

// The bars of a series through `draw_box`.
template <typename DrawBox>
void draw_bars(const Chart& chart, const Series& series, DrawBox&& draw_box) {
  series.for_each_point([&](const Point& p) { draw_bar(chart, p, draw_box); });
}

// The bars of a grouped series (see PointSource::for_each) into the batch, passing
// over those the batch knows to change nothing without making their points.
void add_grouped_bars(const Chart& chart, const PointSource& points, BarBatch& batch) {
  auto add = [&batch](float x1, float y1, float x2, float y2, int shade) {
    batch.add(x1, y1, x2, y2, shade);
  };
  const size_t count = points.count > 0 ? static_cast<size_t>(points.count) : 0;
  for (size_t j = 0; j < count; ++j) {
    const float* cell = points.cells + j * points.stride;
    j += batch.unchanged_run(points.base + static_cast<double>(j) + 1, cell, points.stride,
                             count - j);
    if (j == count) break;
    cell = points.cells + j * points.stride;
    const float v = *cell;
    const double n = points.base + static_cast<int>(j) + 1;
    if (series_cells::is_missing(v) || batch.changes_nothing(n, v)) continue;
    draw_bar(chart, Point{static_cast<float>(n), v, 1.0f, static_cast<int>(j) + 3}, add);
  }
}

}  // namespace

void draw_bar_series(Canvas& canvas, const Chart& chart, const Series& series) {
  draw_bars(chart, series, [&canvas, &chart](float x1, float y1, float x2, float y2, int shade) {
    shade_chart_box(canvas, chart, x1, y1, x2, y2, shade);
  });
  draw_lines_and_label(canvas, chart, series, BAR_LINE_LABEL_DROP);
}

void draw_bar_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list) {
  const ChartDocument& doc = chart.doc;
  BarBatch batch(canvas, chart);
  // Long grouped tables in 3-D: most bars are passed over (see changes_nothing), and
  // a series is made whole only when its lines or its label need it.
  const bool pass_over = batch.start_unchanged_tests() && !doc.YONX && !doc.XONY && !doc.MEAN;
  for (size_t i = 0; i < list.size(); ++i) {
    if (pass_over) {
      if (const PointSource points = list.points_of(i); points.kind == PointSource::Kind::GROUPED) {
        add_grouped_bars(chart, points, batch);
        if (doc.XTITLES && title_text(doc, list.name_of(i)) != nullptr) {
          batch.flush();
          draw_label(canvas, chart, list[i], BAR_LINE_LABEL_DROP);
        }
        continue;
      }
    }
    const Series series = list[i];
    draw_bars(chart, series, [&batch](float x1, float y1, float x2, float y2, int shade) {
      batch.add(x1, y1, x2, y2, shade);
    });
    // The lines are foreground pixels only, as BarBatch allows; a label clears the
    // box under its text, so the kept-back bars go first.
    draw_series_lines(canvas, chart, series);
    if (label_text(chart, series) != nullptr) {
      batch.flush();
      draw_label(canvas, chart, series, BAR_LINE_LABEL_DROP);
    }
  }
}

void draw_scatter_series(Canvas& canvas, const Chart& chart, const Series& series) {
  series.for_each_point([&canvas, &chart](const Point& p) {
    if (skipped(p)) return;
    if (chart.doc.THREED) {
      Displaced d = displace(chart, p);
      draw_drop_line(canvas, chart, d);
      draw_chart_marker(canvas, chart, d.x, d.y, effective_shade(chart, p.shade));
    } else {
      draw_chart_marker(canvas, chart, p.x, p.y, effective_shade(chart, p.shade));
    }
  });
  draw_lines_and_label(canvas, chart, series, SCATTER_LABEL_DROP);
}

namespace {

// The markers of rows `first` to `last` of a grouped table read by rows (the series
// of SeriesList::grouped_row_pitch), kept back a pixel column at a time instead of a
// series at a time: a column holds the points of many short rows. Markers set only
// foreground pixels, so their order among rows drawing no label does not matter.
// shades[j] and places[j] (MarkerBatch::places_of) are those of the table's column j.
void keep_grouped_rows(const Chart& chart, MarkerBatch& batch, const float* table, size_t pitch,
                       size_t width, const int* shades, const MarkerBatch::Places* places,
                       size_t first, size_t last) {
  const size_t group = width + 1;  // places a row takes: its cells and one empty
  // The marker of cell j of row r, made as the series' point would be.
  auto add = [&](size_t r, size_t j) {
    const float v = table[r * pitch + j];
    if (series_cells::is_missing(v)) return;
    const double base = static_cast<double>(group) * static_cast<double>(r);
    const Point p{static_cast<float>(base + static_cast<int>(j) + 1), v, 1.0f,
                  static_cast<int>(j) + 3};
    if (skipped(p)) return;
    float dx, dy;
    map_to_device(chart, p.x, p.y, dx, dy);
    batch.add(to_pixel(dx), to_pixel(dy), shades[j]);
  };
  // At cell j of row r; place n is cell j's point's x.
  size_t r = first, j = 0;
  while (r <= last) {
    const double n = static_cast<double>(group) * static_cast<double>(r) + static_cast<int>(j) + 1;
    const size_t left = (last - r) * group + (width - j);  // places up to the last cell
    const size_t run = batch.column_run(n, left);
    if (run == 0) {
      add(r, j);
      if (++j == width) ++r, j = 0;
      continue;
    }
    // The run's last place: its row, and its cell there (an empty place ends a row).
    const size_t to = j + run - 1;
    const size_t rows = to / group + 1;
    const size_t end = std::min(to % group, width - 1);
    for (size_t k = 0, cell = j;
         !batch.keep_rows(table + r * pitch, pitch, width, places, rows, end, k, cell); ++cell)
      add(r + k, cell);
    r += to / group;
    j = end + 1;
    if (j == width) ++r, j = 0;
  }
}

}  // namespace

void draw_scatter_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list) {
  MarkerBatch batch(canvas, chart);
  if (!batch.ready()) {
    for (const Series& series : list) draw_scatter_series(canvas, chart, series);
    return;
  }
  const ChartDocument& doc = chart.doc;
  if (const size_t pitch = list.grouped_row_pitch();
      pitch != 0 && !doc.YONX && !doc.XONY && !doc.MEAN) {
    const PointSource row = list.points_of(0);
    const auto width = static_cast<size_t>(row.count);
    std::vector<int> shades(width);
    std::vector<MarkerBatch::Places> places(width);
    for (size_t j = 0; j < width; ++j) {
      shades[j] = effective_shade(chart, static_cast<int>(j) + 3);
      places[j] = batch.places_of(shades[j]);
    }
    // Up to each row that draws a label (only the first ROW_TITLE_LIMIT rows can
    // have a title), whose label needs the markers before it put down.
    for (size_t i = 0; i < list.size();) {
      size_t last = list.size() - 1;
      bool label = false;
      for (size_t r = i; doc.XTITLES && r < list.size() && r < ROW_TITLE_LIMIT && !label; ++r)
        if (title_text(doc, list.name_of(r)) != nullptr) last = r, label = true;
      keep_grouped_rows(chart, batch, row.cells, pitch, width, shades.data(), places.data(), i,
                        last);
      if (label) {
        batch.flush();
        draw_label(canvas, chart, list[last], SCATTER_LABEL_DROP);
      }
      i = last + 1;
    }
    return;
  }
  // Every series' markers kept back; its lines are foreground pixels only, as the
  // batch allows, but a label clears the box under its text, so the kept-back
  // markers go first.
  std::vector<int> shades, shapes;  // of each cell of a grouped series
  for (size_t i = 0; i < list.size(); ++i) {
    const PointSource points = list.points_of(i);
    if (points.kind == PointSource::Kind::GROUPED) {
      for (int j = static_cast<int>(shades.size()); j < points.count; ++j) {
        shades.push_back(effective_shade(chart, j + 3));
        shapes.push_back(batch.shape_of(shades.back()));
      }
      // The markers that cannot be kept back without their point being made.
      auto add = [&](int j) {
        const float v = points.cells[static_cast<size_t>(j) * points.stride];
        if (series_cells::is_missing(v)) return;
        const Point p{static_cast<float>(points.base + j + 1), v, 1.0f, j + 3};
        if (skipped(p)) return;
        float dx, dy;
        map_to_device(chart, p.x, p.y, dx, dy);
        batch.add(to_pixel(dx), to_pixel(dy), shades[static_cast<size_t>(j)]);
      };
      const size_t count = points.count > 0 ? static_cast<size_t>(points.count) : 0;
      for (size_t j = 0; j < count;) {
        const size_t run = batch.column_run(points.base + static_cast<int>(j) + 1, count - j);
        if (run == 0) {
          add(static_cast<int>(j++));
          continue;
        }
        for (const size_t end = j + run; j < end;) {
          j += batch.keep_run(points.cells + j * points.stride, points.stride, shapes.data() + j,
                              end - j);
          if (j < end) add(static_cast<int>(j++));
        }
      }
    } else {
      points.for_each([&](const Point& p) {
        if (skipped(p)) return;
        float dx, dy;
        map_to_device(chart, p.x, p.y, dx, dy);
        batch.add(to_pixel(dx), to_pixel(dy), effective_shade(chart, p.shade));
      });
    }
    const bool label = doc.XTITLES && title_text(doc, list.name_of(i)) != nullptr;
    if (!doc.YONX && !doc.XONY && !doc.MEAN && !label) continue;
    const Series series = list[i];
    draw_series_lines(canvas, chart, series);
    if (label) {
      batch.flush();
      draw_label(canvas, chart, series, SCATTER_LABEL_DROP);
    }
  }
}

namespace {

// The line style of a point's shade: the shades a table gives its points (3 onwards)
// looked up, any other worked out.
class SegmentStyle {
 public:
  explicit SegmentStyle(const Chart& chart) : chart_(chart) {
    for (unsigned shade = 0; shade < KNOWN; ++shade)
      known_[shade] = work_out(static_cast<int>(shade));
  }
  LineStyle operator()(int own_shade) const {
    return static_cast<unsigned>(own_shade) < KNOWN ? known_[own_shade] : work_out(own_shade);
  }

 private:
  static constexpr unsigned KNOWN = 64;
  LineStyle work_out(int own_shade) const {
    return line_style_for_shade(effective_shade(chart_, own_shade));
  }
  const Chart& chart_;
  LineStyle known_[KNOWN];
};

StyledLine device_line(DevicePoint a, DevicePoint b, LineStyle style) {
  return {Segment{a.x, a.y, b.x, b.y}, style};
}

// Device lines gathered across series and drawn by draw_styled_lines a batch at a
// time. Every series line is foreground in replace mode, clipped to the outer plot
// box, and the batch keeps their order, so drawing them a batch later gives the same
// picture; anything else drawn in between (a label, a mean line) must flush first.
// The buffer is kept between redraws on purpose, so that a redraw allocates nothing;
// it holds nothing once a flush returns.
class LineBatch {
 public:
  LineBatch(Canvas& canvas, const Chart& chart) : canvas_(canvas), chart_(chart) {
    if (kept_.empty()) kept_.resize(CAPACITY);
    lines_ = kept_.data();
  }
  void add(const StyledLine& line) {
    if (used_ == CAPACITY) flush();
    lines_[used_++] = line;
  }
  void flush() {
    if (used_ > 0) draw_styled_lines(canvas_, chart_, lines_, used_);
    used_ = 0;
  }

 private:
  // Long enough that putting a batch into the rows costs little beside its lines.
  static constexpr size_t CAPACITY = size_t{1} << 15;
  static inline std::vector<StyledLine> kept_;
  Canvas& canvas_;
  const Chart& chart_;
  StyledLine* lines_;
  size_t used_ = 0;
};

// The segments (and 3-D drop lines) of a line series into `batch`, in drawing order,
// each end mapped as draw_chart_line maps it. A segment joins two neighbouring points
// that are both drawn, in the line style of the first one's shade.
void add_line_segments(const Chart& chart, const Series& series, const SegmentStyle& style,
                       LineBatch& batch) {
  const ChartToDevice to_device(chart);
  // The point before the one at hand, when there is one.
  bool has_last = false;
  Point last;
  if (chart.doc.THREED) {
    series.for_each_point([&](const Point& to) {
      const Point from = last;
      const bool joined = has_last && !skipped(from) && !skipped(to);
      last = to;
      has_last = true;
      if (!joined) return;
      const Displaced a = displace(chart, from);
      const Displaced b = displace(chart, to);
      const DevicePoint top = to_device(a.x, a.y);
      batch.add(device_line(to_device(a.x, a.floor), top, line_style_for_shade(0)));
      batch.add(device_line(top, to_device(b.x, b.y), style(from.shade)));
    });
    // Every point got its drop line with the segment starting at it; the last point
    // has no such segment.
    if (has_last && !skipped(last)) {
      const Displaced d = displace(chart, last);
      batch.add(device_line(to_device(d.x, d.floor), to_device(d.x, d.y), line_style_for_shade(0)));
    }
    return;
  }
  // Run by run of drawn points; each point is mapped once, as it ends one segment and
  // starts the next.
  DevicePoint start{};
  series.for_each_point([&](const Point& p) {
    if (skipped(p)) {
      has_last = false;
      return;
    }
    const DevicePoint end = to_device(p.x, p.y);
    if (has_last) batch.add(device_line(start, end, style(last.shade)));
    start = end;
    last = p;
    has_last = true;
  });
}

// Whether the series draws anything besides its segments: series lines or a label.
bool draws_more_than_segments(const Chart& chart, const Series& series) {
  const ChartDocument& doc = chart.doc;
  return doc.YONX || doc.XONY || doc.MEAN || label_text(chart, series) != nullptr;
}

}  // namespace

void draw_line_series(Canvas& canvas, const Chart& chart, const Series& series) {
  LineBatch batch(canvas, chart);
  add_line_segments(chart, series, SegmentStyle(chart), batch);
  batch.flush();
  draw_lines_and_label(canvas, chart, series, BAR_LINE_LABEL_DROP);
}

void draw_line_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list) {
  LineBatch batch(canvas, chart);
  const SegmentStyle style(chart);
  for (const Series& series : list) {
    add_line_segments(chart, series, style, batch);
    if (draws_more_than_segments(chart, series)) {
      batch.flush();
      draw_lines_and_label(canvas, chart, series, BAR_LINE_LABEL_DROP);
    }
  }
  batch.flush();
}
