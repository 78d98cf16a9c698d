// Helpers for the device tests: a fresh fg_ram per test and pixel pictures as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "platform/errors.h"

// Rows of '#' (anything but the background) and '.', top row (y2) first, each
// ending in '\n'.
inline std::string picture(const Box& b) {
  std::string out;
  for (int y = b.y2; y >= b.y1; --y) {
    for (int x = b.x1; x <= b.x2; ++x)
      out += fg_read_pixel(x, y) != fg_graphics.background ? '#' : '.';
    out += '\n';
  }
  return out;
}

// Joins picture rows written one per string.
inline std::string rows(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) (out += line) += '\n';
  return out;
}

// What a fatal exit threw in place of ending the test program.
struct ExitCalled {
  int status;
};
inline void throw_on_exit(int status) {
  throw ExitCalled{status};
}

// A running fg_ram with a cleared surface.
class RamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
    fg_fill_box(fg_graphics.background, PixelMode::replace, fg_graphics.displaybox);
  }
  void TearDown() override {
    fg_shutdown();
    set_exit_hook(nullptr);
  }
  static void set(int x, int y) { fg_write_pixel(Colour::foreground, PixelMode::replace, x, y); }
  static bool on(int x, int y) { return fg_read_pixel(x, y) != fg_graphics.background; }
};
