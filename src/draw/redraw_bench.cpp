// Cost of one full redraw on the RAM device: a 2000 x 10 grouped bar chart, a
// 2000-point XY scatter chart, flat and in 3-D, and a line graph of ten dashed series
// of 2000 rows each.
#include <benchmark/benchmark.h>

#include <string>

#include "devices/canvas_testing.h"
#include "devices/fg_ram.h"
#include "document/document.h"
#include "draw/key.h"
#include "draw/redraw.h"
#include "layout/scales.h"
#include "layout/series.h"

namespace {

// A chart and the screen showing it on the RAM device, as a run starts them.
struct RamChart {
  RamChart() {
    fg_ram_start();
    place_plot_boxes(chart, graphics_canvas().displaybox(), graphics_canvas().charbox());
    init_menu_table(screen, chart.doc);
  }
  ~RamChart() { fg_shutdown(); }

  Chart chart;
  Screen screen{graphics_canvas()};
};

// Values that vary over the range without a pattern the eye would catch.
float value(int row, int column) {
  return static_cast<float>((row * 37 + column * 11) % 97) + 1;
}

void grouped_bars(ChartDocument& doc, int rows, int columns) {
  doc.chart_type = ChartType::bar;
  doc.data_layout = DataLayout::grc;
  doc.first_titleg = "Column";
  for (int c = 0; c < columns; ++c) doc.column_titles.push_back("C" + std::to_string(c));
  doc.column_count = columns;
  for (int r = 0; r < rows; ++r) {
    std::vector<float> row;
    for (int c = 0; c < columns; ++c) row.push_back(value(r, c));
    append_row(doc, row.data());
    if (r < ROW_TITLE_LIMIT) doc.row_titles.push_back("R" + std::to_string(r));
  }
  doc.row_count = rows;
}

void xy_scatter(ChartDocument& doc, int points) {
  doc.chart_type = ChartType::scatter;
  doc.data_layout = DataLayout::xy;
  doc.first_titleg = "Pairs";
  doc.column_titles = {"X", "Y"};
  doc.column_count = 2;
  doc.xy_pairs = {{0, 1, -1.0f}};
  doc.MEAN = doc.YONX = 1;
  for (int r = 0; r < points; ++r) {
    const float row[] = {static_cast<float>(r), value(r, 1)};
    append_row(doc, row);
  }
  doc.row_count = points;
}

// Ten series against the row number, each in its own line style.
void xy_lines(ChartDocument& doc, int rows, int series) {
  doc.chart_type = ChartType::line;
  doc.data_layout = DataLayout::xy;
  doc.first_titleg = "Rows";
  doc.column_count = series + 1;
  for (int c = 0; c <= series; ++c) doc.column_titles.push_back("S" + std::to_string(c));
  for (int s = 1; s <= series; ++s) doc.xy_pairs.push_back({0, s, -1.0f});
  for (int r = 0; r < rows; ++r) {
    std::vector<float> row{static_cast<float>(r + 1)};
    for (int s = 1; s <= series; ++s) row.push_back(value(r, s));
    append_row(doc, row.data());
  }
  doc.row_count = rows;
}

void run_redraws(benchmark::State& state, RamChart& ram) {
  ram.chart.doc.THREED = static_cast<int>(state.range(0));
  rebuild_series_and_key(ram.chart, ram.screen);
  for (auto _ : state) redraw_chart(ram.chart, ram.screen);
}

void BM_RedrawGroupedBars(benchmark::State& state) {
  RamChart ram;
  grouped_bars(ram.chart.doc, 2000, 10);
  run_redraws(state, ram);
}
BENCHMARK(BM_RedrawGroupedBars)->ArgName("threed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RedrawXYScatter(benchmark::State& state) {
  RamChart ram;
  xy_scatter(ram.chart.doc, 2000);
  run_redraws(state, ram);
}
BENCHMARK(BM_RedrawXYScatter)->ArgName("threed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RedrawLineGraph(benchmark::State& state) {
  RamChart ram;
  xy_lines(ram.chart.doc, 2000, 10);
  run_redraws(state, ram);
}
BENCHMARK(BM_RedrawLineGraph)->ArgName("threed")->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
