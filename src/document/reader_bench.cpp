// Reading speed of chart description files: wide tables, long tables, expression cells.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "document/document.h"
#include "document/reader.h"

namespace {

// A GRC table of `rows` x `columns` cells with values like those of real charts.
std::string make_table(int rows, int columns, bool expressions) {
  // A fixed seed makes every run build the same table, so timings compare across runs.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> value(0, 99999);
  std::string text = "PARMS:V\nTITLE:Benchmark\nTITLEG:Group\n";
  for (int c = 0; c < columns; ++c) text += "TITLEG:Column " + std::to_string(c) + "\n";
  if (expressions) text += "PARSE\n";
  char cell[64];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int v = value(rng);
      if (expressions) {
        // For v = 12345 and c = 3 this writes ",(123.45+3)*2"; the column index keeps cells of one
        // row apart, and the leading comma goes on every cell but the first.
        std::snprintf(cell, sizeof cell, "%s(%d.%02d+%d)*2", c ? "," : "", v / 100, v % 100, c);
      } else {
        std::snprintf(cell, sizeof cell, "%s%d.%02d", c ? "," : "", v / 100, v % 100);
      }
      text += cell;
    }
    // Only the first 100 rows get a title, matching the reader's limit on stored row titles.
    if (r < 100) text += ":Row " + std::to_string(r);
    text += '\n';
  }
  return text;
}

void read_text(benchmark::State& state, const std::string& text) {
  RememberedRanges ranges{};
  for (auto _ : state) {
    // A fresh read-only stream over the same bytes each iteration makes every pass read from the
    // start; the const_cast is only for fmemopen's signature.
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    const ChartDocument doc = read_chart_description(in, "bench.txt", ranges);
    std::fclose(in);
    // Keeps the read document from being optimized away.
    benchmark::DoNotOptimize(doc.cells.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_ReadWideTable(benchmark::State& state) {
  // Static, so the text is built once and its building stays out of the timing.
  static const std::string text = make_table(2000, 100, false);
  read_text(state, text);
}
BENCHMARK(BM_ReadWideTable)->Unit(benchmark::kMillisecond);

void BM_ReadLongTable(benchmark::State& state) {
  static const std::string text = make_table(100000, 5, false);
  read_text(state, text);
}
BENCHMARK(BM_ReadLongTable)->Unit(benchmark::kMillisecond);

void BM_ReadExpressionTable(benchmark::State& state) {
  static const std::string text = make_table(2000, 10, true);
  read_text(state, text);
}
BENCHMARK(BM_ReadExpressionTable)->Unit(benchmark::kMillisecond);

}  // namespace
