/*
 * Tests the RAM device through the public drawing calls and its test seams. They cover what it
 * reports once started, how each colour and mode changes a pixel, how the rows lay out their bits,
 * and the abort on coordinates outside the surface. They also check that the byte-wise span and
 * column fills give the same bits as the base Device's pixel-by-pixel versions, and that a failed
 * allocation leaves nothing behind.
 */
#include "devices/fg_ram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "devices/fg_ram_internal.h"
#include "devices/graphics.h"
#include "devices/test_support.h"

namespace {

class FgRam : public RamTest {};

TEST_F(FgRam, DescribesItself) {
  EXPECT_EQ(fg_graphics.display, 148);
  EXPECT_EQ(fg_graphics.displaybox, (Box{0, 0, 719, 347}));
  EXPECT_EQ(fg_graphics.charbox, (Box{0, 0, 8, 13}));
  EXPECT_EQ(fg_graphics.background, Colour::background);
  EXPECT_EQ(fg_graphics.foreground, Colour::foreground);
  // All 348 rows are counted at once, since they come as one block.
  EXPECT_EQ(fg_ram_rows_allocated_for_test(), 348);
}

TEST_F(FgRam, WritePixelByColourAndMode) {
  struct Case {
    int before, colour;
    PixelMode mode;
    int after;
  };
  // Each case gives the pixel before, the colour, the mode and the pixel after. Background inverts
  // nothing, modes 1 and 2 change nothing, and colour 2 in replace mode leaves the pixel as it
  // was.
  const Case cases[] = {
      {0, 1, PixelMode::replace, 1},
      {1, 1, PixelMode::replace, 1},
      {1, 0, PixelMode::replace, 0},
      {0, 0, PixelMode::replace, 0},
      {0, 1, PixelMode::invert, 1},
      {1, 1, PixelMode::invert, 0},
      {0, 0, PixelMode::invert, 0},
      {1, 0, PixelMode::invert, 1},  // background inverts nothing
      {0, 2, PixelMode::replace, 0},
      {1, 2, PixelMode::replace, 1},
      {1, 1, static_cast<PixelMode>(1), 1},  // modes other than 0 and 3 change nothing
      {0, 1, static_cast<PixelMode>(2), 0},
  };
  for (const Case& c : cases) {
    // Setting the pixel to `before` first makes each case independent of the ones before it.
    fg_write_pixel(static_cast<Colour>(c.before), PixelMode::replace, 9, 3);
    fg_write_pixel(static_cast<Colour>(c.colour), c.mode, 9, 3);
    EXPECT_EQ(static_cast<int>(fg_read_pixel(9, 3)), c.after)
        << "before " << c.before << " colour " << c.colour << " mode " << static_cast<int>(c.mode);
  }
  // Twice inverted is back to background; the neighbours never change.
  fg_write_pixel(Colour::foreground, PixelMode::invert, 9, 3);
  fg_write_pixel(Colour::foreground, PixelMode::invert, 9, 3);
  EXPECT_EQ(picture({8, 2, 10, 4}), rows({"...", "...", "..."}));
}

TEST_F(FgRam, BitLayoutOfTheRows) {
  set(0, 0);
  set(9, 0);
  set(719, 347);
  // Pixel x is bit x % 8 of byte x / 8, lowest bit first. So x = 0 gives 0x01 in byte 0, x = 9
  // gives 0x02 in byte 1, and x = 719 gives 0x80 in byte 89. Row 348 lies past the last row.
  EXPECT_EQ(fg_ram_row(0)[0], 0x01);
  EXPECT_EQ(fg_ram_row(0)[1], 0x02);
  EXPECT_EQ(fg_ram_row(347)[89], 0x80);
  EXPECT_EQ(fg_read_pixel(719, 347), Colour::foreground);
  EXPECT_EQ(fg_ram_row(348), nullptr);
}

TEST_F(FgRam, OutsideCoordinatesAbortNamingTheFailedCheck) {
  struct Case {
    int x, y;
    const char* condition;
  };
  // The case (-1, 999) names "x >= 0" because x is checked before y, so the first failing check is
  // the one reported.
  const Case cases[] = {
      {-1, 0, "x >= 0"},        {720, 0, "x <= MY_XMAX"}, {0, -1, "y >= 0"},
      {0, 348, "y <= MY_YMAX"}, {-1, 999, "x >= 0"},      {720, -1, "x <= MY_XMAX"},
  };
  // The exit becomes an ExitCalled exception whose status the catch reads, so the test keeps
  // running after the abort.
  set_exit_hook(throw_on_exit);
  for (const Case& c : cases) {
    for (bool reading : {true, false}) {
      // An abort shuts the device down, as checked below, so each case restarts it first.
      if (fg_graphics.display == 0) {
        ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
      }
      testing::internal::CaptureStdout();
      int status = -1;
      try {
        if (reading)
          fg_read_pixel(c.x, c.y);
        else
          fg_write_pixel(Colour::foreground, PixelMode::replace, c.x, c.y);
      } catch (const ExitCalled& e) {
        status = e.status;
      }
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(status, 1);
      const std::string head =
          std::string("FG ABORT - FATAL ERROR:\r\n") + c.condition + "\r\nIn fg_ram line ";
      EXPECT_EQ(out.substr(0, head.size()), head) << out;
      // After the fixed head comes the line number of the failed check, which must be positive.
      EXPECT_GT(std::atoi(out.c_str() + std::min(head.size(), out.size())), 0) << out;
      EXPECT_EQ(fg_graphics.display, 0) << "the device is shut down first";
      EXPECT_EQ(fg_ram_rows_allocated_for_test(), 0);
    }
  }
}

// Every colour and mode a fill may be given, with a colour that is neither of the two.
constexpr struct {
  Colour colour;
  PixelMode mode;
} kFillOps[] = {{Colour::background, PixelMode::replace},
                {Colour::foreground, PixelMode::replace},
                {Colour::foreground, PixelMode::invert},
                {Colour::background, PixelMode::invert},
                {static_cast<Colour>(2), PixelMode::replace}};

TEST_F(FgRam, FillSpanMatchesPixelByPixel) {
  std::mt19937 random(11);
  auto scramble_row = [&] {
    for (int x = 0; x <= MY_XMAX; ++x)
      fg_write_pixel(static_cast<Colour>(random() & 1), PixelMode::replace, x, 7);
  };
  auto row_bytes = [] {
    return std::vector<uint8_t>(fg_ram_row(7), fg_ram_row(7) + FG_RAM_ROW_BYTES);
  };
  auto restore = [](const std::vector<uint8_t>& bytes) {
    for (int x = 0; x <= MY_XMAX; ++x)
      fg_write_pixel(static_cast<Colour>((bytes[x / 8] >> (x % 8)) & 1), PixelMode::replace, x, 7);
  };
  struct Span {
    int x1, x2;
  };
  std::vector<Span> spans;
  // Spans with both ends among the first 24 pixels cover every start and end position within three
  // bytes. The full row and 200 random spans are added to these.
  for (int x1 = 0; x1 < 24; ++x1)  // every start and end around byte edges
    for (int x2 = x1; x2 < 24; ++x2) spans.push_back({x1, x2});
  spans.push_back({0, 719});
  for (int i = 0; i < 200; ++i) {
    int a = static_cast<int>(random() % 720), b = static_cast<int>(random() % 720);
    spans.push_back({std::min(a, b), std::max(a, b)});
  }
  for (const Span& s : spans) {
    for (auto [colour, mode] : kFillOps) {
      scramble_row();
      const std::vector<uint8_t> before = row_bytes();
      // The qualified Device::fill_span call skips the override, so the same span is filled pixel
      // by pixel from the same starting bits.
      fg_graphics.device->fill_span(colour, mode, s.x1, s.x2, 7);
      const std::vector<uint8_t> fast = row_bytes();
      // The scrambled row is restored, so both fills start from identical bits.
      restore(before);
      fg_graphics.device->Device::fill_span(colour, mode, s.x1, s.x2, 7);
      ASSERT_EQ(row_bytes(), fast) << s.x1 << ".." << s.x2 << " colour " << static_cast<int>(colour)
                                   << " mode " << static_cast<int>(mode);
    }
  }
}

TEST_F(FgRam, FillColumnMatchesPixelByPixel) {
  auto scramble = [] {
    for (int y = 0; y <= MY_YMAX; ++y)
      for (int x = 0; x < 24; ++x)
        fg_write_pixel(static_cast<Colour>(random() & 1), PixelMode::replace, x, y);
  };
  auto columns = [] {
    std::vector<Colour> bits;
    for (int y = 0; y <= MY_YMAX; ++y)
      for (int x = 0; x < 24; ++x) bits.push_back(fg_read_pixel(x, y));
    return bits;
  };
  struct Run {
    int x, y1, y2;
  };
  // The runs cover a single pixel, the full height, and columns 7, 8, 15 and 23, which sit on
  // either side of byte edges.
  for (Run r : {Run{0, 0, 0}, Run{7, 0, MY_YMAX}, Run{8, 5, 6}, Run{15, 100, 347}, Run{23, 3, 3}}) {
    for (auto [colour, mode] : kFillOps) {
      scramble();
      const std::vector<Colour> before = columns();
      fg_graphics.device->fill_column(colour, mode, r.x, r.y1, r.y2);
      const std::vector<Colour> fast = columns();
      for (int y = 0; y <= MY_YMAX; ++y)
        for (int x = 0; x < 24; ++x) fg_write_pixel(before[y * 24 + x], PixelMode::replace, x, y);
      fg_graphics.device->Device::fill_column(colour, mode, r.x, r.y1, r.y2);
      ASSERT_EQ(columns(), fast) << "x " << r.x << " rows " << r.y1 << ".." << r.y2 << " colour "
                                 << static_cast<int>(colour) << " mode " << static_cast<int>(mode);
    }
  }
}

TEST(FgRamStart, OutOfMemoryLeavesNothingAndAStartAfterBeginsAfresh) {
  // 0 fails the row table; 1 through 348 fail the rows, which are allocated as one block. Every
  // case must return 0, leave no rows allocated and install no device.
  for (int failing : {0, 1, 2, 200, 348}) {
    fg_ram_fail_allocation_for_test(failing);
    EXPECT_EQ(fg_ram_start(), 0) << failing;
    EXPECT_EQ(fg_ram_rows_allocated_for_test(), 0) << failing;
    EXPECT_EQ(fg_graphics.device, nullptr);
    EXPECT_EQ(fg_graphics.display, 0);
  }
  // -1 turns the failure seam off. A normal start then allocates all 348 rows, and shutting down
  // frees them and leaves no row to read.
  fg_ram_fail_allocation_for_test(-1);
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  EXPECT_EQ(fg_ram_rows_allocated_for_test(), 348);
  fg_shutdown();
  EXPECT_EQ(fg_ram_rows_allocated_for_test(), 0);
  EXPECT_EQ(fg_graphics.display, 0);
  EXPECT_EQ(fg_ram_row(0), nullptr);
}

}  // namespace
