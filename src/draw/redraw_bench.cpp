// Cost of one full redraw on the RAM device: a 2000 x 10 grouped bar chart, a
// 2000-point XY scatter chart, flat and in 3-D, and a line graph of ten dashed series
// of 2000 rows each.
#include <benchmark/benchmark.h>

#include <string>

#include "devices/fg_ram.h"
#include "document/document.h"
#include "draw/key.h"
#include "draw/redraw.h"
#include "layout/scales.h"
#include "layout/series.h"
#include "shell/startup.h"

namespace {

void start_device() {
  reset_program_state();
  start_chart_surface(SurfaceDevice::ram);
}

// Values that vary over the range without a pattern the eye would catch.
float value(int row, int column) {
  return static_cast<float>((row * 37 + column * 11) % 97) + 1;
}

void grouped_bars(int rows, int columns) {
  doc.chart_type = CHART_BAR;
  doc.data_layout = LAYOUT_GRC;
  doc.first_titleg = "Column";
  for (int c = 0; c < columns; ++c) doc.column_titles.push_back("C" + std::to_string(c));
  doc.column_count = columns;
  for (int r = 0; r < rows; ++r) {
    std::vector<float> row;
    for (int c = 0; c < columns; ++c) row.push_back(value(r, c));
    doc.data.push_back(row);
    if (r < ROW_TITLE_LIMIT) doc.row_titles.push_back("R" + std::to_string(r));
  }
  doc.row_count = rows;
}

void xy_scatter(int points) {
  doc.chart_type = CHART_SCATTER;
  doc.data_layout = LAYOUT_XY;
  doc.first_titleg = "Pairs";
  doc.column_titles = {"X", "Y"};
  doc.column_count = 2;
  doc.xy_pairs = {{0, 1, -1.0f}};
  doc.MEAN = doc.YONX = 1;
  for (int r = 0; r < points; ++r) doc.data.push_back({static_cast<float>(r), value(r, 1)});
  doc.row_count = points;
}

// Ten series against the row number, each in its own line style.
void xy_lines(int rows, int series) {
  doc.chart_type = CHART_LINE;
  doc.data_layout = LAYOUT_XY;
  doc.first_titleg = "Rows";
  doc.column_count = series + 1;
  for (int c = 0; c <= series; ++c) doc.column_titles.push_back("S" + std::to_string(c));
  for (int s = 1; s <= series; ++s) doc.xy_pairs.push_back({0, s, -1.0f});
  for (int r = 0; r < rows; ++r) {
    std::vector<float> row{static_cast<float>(r + 1)};
    for (int s = 1; s <= series; ++s) row.push_back(value(r, s));
    doc.data.push_back(row);
  }
  doc.row_count = rows;
}

void run_redraws(benchmark::State& state) {
  doc.THREED = static_cast<int>(state.range(0));
  rebuild_series_and_key();
  for (auto _ : state) redraw_chart();
  reset_program_state();
}

void BM_RedrawGroupedBars(benchmark::State& state) {
  start_device();
  grouped_bars(2000, 10);
  run_redraws(state);
}
BENCHMARK(BM_RedrawGroupedBars)->ArgName("threed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RedrawXYScatter(benchmark::State& state) {
  start_device();
  xy_scatter(2000);
  run_redraws(state);
}
BENCHMARK(BM_RedrawXYScatter)->ArgName("threed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RedrawLineGraph(benchmark::State& state) {
  start_device();
  xy_lines(2000, 10);
  run_redraws(state);
}
BENCHMARK(BM_RedrawLineGraph)->ArgName("threed")->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
