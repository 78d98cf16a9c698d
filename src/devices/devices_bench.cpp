// Costs of the device operations a batch chart leans on.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "devices/msp.h"

namespace {

constexpr Box kScreen = {0, 0, MY_XMAX, MY_YMAX};

void BM_FillScreen(benchmark::State& state) {
  fg_ram_start();
  for (auto _ : state) fg_fill_box(0, FG_MODE_REPLACE, kScreen);
  fg_shutdown();
}
BENCHMARK(BM_FillScreen);

void BM_FloodFillScreen(benchmark::State& state) {
  fg_ram_start();
  for (auto _ : state) {
    fg_fill_box(0, FG_MODE_REPLACE, kScreen);
    fg_flood_fill(360, 170, 1, 1);
  }
  fg_shutdown();
}
BENCHMARK(BM_FloodFillScreen);

void BM_DiagonalLines(benchmark::State& state) {
  fg_ram_start();
  for (auto _ : state)
    for (int i = 0; i < 100; ++i)
      fg_draw_line(1, FG_MODE_XOR, 3, {-50, i, 800, 347 - i}, kScreen);
  fg_shutdown();
}
BENCHMARK(BM_DiagonalLines);

void BM_WriteMsp(benchmark::State& state) {
  fg_ram_start();
  fg_fill_box(0, FG_MODE_REPLACE, kScreen);
  for (auto _ : state) benchmark::DoNotOptimize(write_msp_image("/tmp/zembra-bench.msp"));
  std::remove("/tmp/zembra-bench.msp");
  fg_shutdown();
}
BENCHMARK(BM_WriteMsp);

}  // namespace
