// Reading 100,000 rows of 10 values from a CSV data file against reading the same rows
// written as a chart description's own data lines (the goal: within 1.5 times).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "document/document.h"
#include "document/reader.h"

namespace {

constexpr int ROWS = 100000;
constexpr int COLUMNS = 10;

// The rows, as both formats write them: values like 123.45 separated by commas.
std::string make_rows() {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> value(0, 99999);
  std::string text;
  char cell[32];
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLUMNS; ++c) {
      const int v = value(rng);
      std::snprintf(cell, sizeof cell, "%s%d.%02d", c ? "," : "", v / 100, v % 100);
      text += cell;
    }
    text += '\n';
  }
  return text;
}

// A file in the temporary folder holding `text`, removed at exit.
struct TempFile {
  std::string path;
  TempFile(const char* suffix, const std::string& text) {
    char name[] = "/tmp/zembra-bench-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    std::remove(name);
    path = std::string(name) + suffix;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ~TempFile() { std::remove(path.c_str()); }
};

// The column titles: TITLEG lines, or a CSV header line.
std::string titles(bool csv) {
  std::string text = csv ? "" : "TITLEG:Group\n";
  for (int c = 0; c < COLUMNS; ++c) {
    text += (csv ? (c ? "," : "") : "TITLEG:") + std::string("Column ") + std::to_string(c);
    if (!csv) text += '\n';
  }
  return csv ? text + "\n" : text;
}

void BM_ReadOwnFormat100kBy10(benchmark::State& state) {
  static const TempFile file(".txt", titles(false) + make_rows());
  RememberedRanges ranges{};
  for (auto _ : state) {
    FILE* in = std::fopen(file.path.c_str(), "r");
    const ChartDocument doc = read_chart_description(in, file.path.c_str(), ranges);
    std::fclose(in);
    benchmark::DoNotOptimize(doc.cells.data());
  }
}
BENCHMARK(BM_ReadOwnFormat100kBy10)->Unit(benchmark::kMillisecond);

void BM_ReadCsv100kBy10(benchmark::State& state) {
  static const TempFile file(".csv", titles(true) + make_rows());
  RememberedRanges ranges{};
  for (auto _ : state) {
    const ChartDocument doc = read_data_file_chart(file.path.c_str(), ranges);
    benchmark::DoNotOptimize(doc.cells.data());
  }
}
BENCHMARK(BM_ReadCsv100kBy10)->Unit(benchmark::kMillisecond);

}  // namespace
