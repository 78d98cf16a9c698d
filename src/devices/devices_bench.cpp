// Costs of the device operations a batch chart leans on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "devices/msp.h"
#include "devices/sixel_library.h"
#include "devices/terminal_device.h"

namespace {

// The whole 720 x 348 fg_ram surface, used below as both the fill box and the clip box, so that
// nothing drawn is cut away.
constexpr Box kScreen = {0, 0, MY_XMAX, MY_YMAX};

// The device starts before the timed loop and shuts down after it, so only the fill itself is
// timed.
void BM_FillScreen(benchmark::State& state) {
  fg_ram_start();
  for (auto _ : state) fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_shutdown();
}
BENCHMARK(BM_FillScreen);

void BM_FloodFillScreen(benchmark::State& state) {
  fg_ram_start();
  for (auto _ : state) {
    // Clearing first gives every flood fill the same empty picture; the clear is timed along with
    // the fill.
    fg_fill_box(Colour::background, PixelMode::replace, kScreen);
    fg_flood_fill(360, 170, Colour::foreground, Colour::foreground);
  }
  fg_shutdown();
}
BENCHMARK(BM_FloodFillScreen);

void BM_DiagonalLines(benchmark::State& state) {
  fg_ram_start();
  // Each line starts at x = -50 and ends at x = 800, so every line is clipped at both ends.
  // Inverting the same 100 lines on every pass brings the picture back every second pass, so no
  // pass has more or less to do.
  for (auto _ : state)
    for (int i = 0; i < 100; ++i)
      fg_draw_line(Colour::foreground, PixelMode::invert, static_cast<LineStyle>(3),
                   {-50, i, 800, 347 - i}, kScreen);
  fg_shutdown();
}
BENCHMARK(BM_DiagonalLines);

// The file goes to memory (/dev/shm) where there is one: the writer syncs every file it
// saves, and the time a disk takes for that is the disk's, not the writer's.
void BM_WriteMsp(benchmark::State& state) {
  const char* name =
      access("/dev/shm", W_OK) == 0 ? "/dev/shm/zembra-bench.msp" : "/tmp/zembra-bench.msp";
  fg_ram_start();
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  // DoNotOptimize keeps the call from being dropped. Each pass writes the same blank picture to
  // the same file.
  for (auto _ : state) benchmark::DoNotOptimize(write_msp_image(name));
  std::remove(name);
  fg_shutdown();
}
BENCHMARK(BM_WriteMsp);

}  // namespace

// Showing a full picture that changed all over in a terminal (written to /dev/null).
void present_changed_pictures(benchmark::State& state, TerminalGraphics graphics) {
  // The terminal device writes to this descriptor, so the output is produced and counted but never
  // shown.
  const int null = open("/dev/null", O_WRONLY);
  const DisplayMode mode = {"TERM", 720, 348, 9, 14, FG_TERMINAL_IDENTIFICATION};
  // Sixel output needs libsixel at run time; without it the benchmark is reported as skipped
  // instead of failing.
  if (graphics == TerminalGraphics::sixel && !sixel_functions()) {
    state.SkipWithError("libsixel is not installed");
    return;
  }
  terminal_device_start_for_test(mode, graphics, {80, 25, 720, 375}, null);
  int i = 0;
  for (auto _ : state) {
    // Drawing the picture is not timed; only present() is. The (i % 2) * 20 shift moves every line
    // on alternate passes, so each picture differs from the one shown before it.
    state.PauseTiming();
    fg_fill_box(Colour::background, PixelMode::replace, kScreen);
    for (int k = 0; k < 40; ++k)
      fg_draw_line(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(k % 9),
                   {k * 17 + (i % 2) * 20, 0, 719 - k * 13, 347}, kScreen);
    fg_draw_string(Colour::foreground, PixelMode::replace, 0, 99, 70, "Vertical bar chart",
                   kScreen);
    ++i;
    state.ResumeTiming();
    fg_graphics.device->present();
  }
  // kAvgIterations divides the total bytes by the number of iterations, giving the bytes written
  // per picture shown.
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(terminal_device_bytes_written()),
                                               benchmark::Counter::kAvgIterations);
  fg_shutdown();
  close(null);
}
void BM_PresentSixel(benchmark::State& state) {
  present_changed_pictures(state, TerminalGraphics::sixel);
}
void BM_PresentKitty(benchmark::State& state) {
  present_changed_pictures(state, TerminalGraphics::kitty);
}
void BM_PresentText(benchmark::State& state) {
  present_changed_pictures(state, TerminalGraphics::text);
}
BENCHMARK(BM_PresentSixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentKitty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentText)->Unit(benchmark::kMillisecond);
