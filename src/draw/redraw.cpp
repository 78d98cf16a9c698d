// The redraw cycle: the whole picture painted again, in a fixed order, from the
// document, the series list and the menu records.
#include "draw/redraw.h"

#include "document/document.h"
#include "draw/drawers.h"
#include "draw/key.h"
#include "layout/axes.h"
#include "layout/chart.h"
#include "layout/series.h"
#include "layout/titles.h"
#include "screen/menu_record.h"

namespace {

using SeriesDrawer = void (*)(Canvas&, const Chart&, const Series&);

// Indexed by chart type.
constexpr SeriesDrawer SERIES_DRAWERS[] = {draw_bar_series, draw_scatter_series, draw_line_series};
constexpr int DRAWER_COUNT = sizeof(SERIES_DRAWERS) / sizeof(SERIES_DRAWERS[0]);

}  // namespace

void redraw_chart(const Chart& chart, Screen& screen) {
  Canvas& canvas = screen.canvas;
  const ChartDocument& doc = chart.doc;
  const SeriesList& series_list = chart.series_list;
  MenuRecord& main_menu = screen.menu_table[MenuIndex::main];
  const bool menu_was_shown = main_menu.shown != 0;
  // The menu's saved area must not end up holding the old chart.
  if (menu_was_shown) hide_menu(canvas, main_menu);

  canvas.fill_box(canvas.background(), PixelMode::replace, canvas.displaybox());

  const bool has_series = !series_list.empty();
  if (has_series) draw_axes(canvas, chart);

  // Later series paint over earlier ones. A chart type that names no drawer draws no
  // series rather than reading past the table.
  if (doc.chart_type == ChartType::bar) {
    // draw_bar_series on each, merging narrow bars
    draw_bar_series_list(canvas, chart, series_list);
  } else if (doc.chart_type == ChartType::scatter) {
    draw_scatter_series_list(canvas, chart, series_list);  // draw_scatter_series on each, batched
  } else if (doc.chart_type == ChartType::line) {
    draw_line_series_list(canvas, chart, series_list);  // draw_line_series on each, in long batches
  } else if (const int type = static_cast<int>(doc.chart_type); type >= 0 && type < DRAWER_COUNT) {
    SeriesDrawer draw_series = SERIES_DRAWERS[type];
    for (const Series& series : series_list) draw_series(canvas, chart, series);
  }

  if (has_series) draw_titles(canvas, chart);
  draw_key(chart, screen);

  if (menu_was_shown) show_menu(canvas, main_menu);
}

void rebuild_series_and_key(Chart& chart, Screen& screen) {
  build_series(chart);
  build_key_text(chart, screen);
}
