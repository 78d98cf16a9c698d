// The bar and scatter drawers: each paints one series' points, then its mean and
// regression lines, then its category label. The line drawers are in line_drawers.cpp.
#include "draw/drawers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "draw/drawer_parts.h"
#include "draw/marker_batch.h"
#include "draw/shading.h"
#include "layout/chart_lines.h"
#include "layout/scales.h"
#include "layout/titles.h"
#include "platform/numeric.h"

// What the drawers share.
using drawer_parts::BAR_LINE_LABEL_DROP;
using drawer_parts::displace;
using drawer_parts::Displaced;
using drawer_parts::draw_drop_line;
using drawer_parts::draw_label;
using drawer_parts::draw_lines_and_label;
using drawer_parts::draw_series_lines;
using drawer_parts::label_text;
using drawer_parts::SCATTER_LABEL_DROP;
using drawer_parts::skipped;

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
