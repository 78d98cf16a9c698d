// Cost of a series build (with its automatic scaling) on the largest tables a chart
// description holds: 2000 rows of 10 columns grouped by rows, and one XY pair over
// 2000 rows.
#include <benchmark/benchmark.h>

#include "layout/chart.h"
#include "layout/scales.h"
#include "layout/series.h"

namespace {

void fill_table(Chart& chart, int rows, int columns) {
  ChartDocument& doc = chart.doc;
  chart.plot_box = Box{60, 44, 660, 304};
  doc.row_count = rows;
  doc.column_count = columns;
  doc.column_titles.assign(static_cast<size_t>(columns), TitleSlot{});
  doc.cells.clear();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Some spread, a few omitted and empty cells, nothing that repeats too simply.
      float v = static_cast<float>((r * 37 + c * 11) % 101) - 20.5f;
      if ((r + c) % 97 == 0) v = OMIT_VALUE;
      if ((r * 3 + c) % 89 == 0) v = MISSING_VALUE;
      doc.cells.append(&v, 1);
    }
  }
}

void BM_BuildSeriesGRC(benchmark::State& state) {
  Chart chart;
  fill_table(chart, 2000, 10);
  chart.doc.data_layout = DataLayout::grc;
  for (auto _ : state) {
    build_series(chart);
    benchmark::DoNotOptimize(&chart.series_list);
  }
  state.SetItemsProcessed(state.iterations() * 2000 * 10);
}
BENCHMARK(BM_BuildSeriesGRC);

void BM_BuildSeriesXY(benchmark::State& state) {
  Chart chart;
  fill_table(chart, 2000, 2);
  chart.doc.data_layout = DataLayout::xy;
  chart.doc.xy_pairs = {XYPair{0, 1, -1.0f}};
  for (auto _ : state) {
    build_series(chart);
    benchmark::DoNotOptimize(&chart.series_list);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_BuildSeriesXY);

}  // namespace
