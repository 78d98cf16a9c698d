/*
 * Tests the terminal display with no terminal at hand: reading the terminal's answers to the
 * start-up queries, the names ZEMBRA_TERMINAL accepts, and, for each picture kind, that presenting
 * an unchanged picture writes nothing and stays within five milliseconds. A last test follows the
 * upright text cells kept for the braille picture as areas are drawn over, saved, restored and
 * filled. Each display test starts the device on /dev/null through terminal_device_start_for_test
 * and shuts it down afterwards.
 */
#include "devices/terminal_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "devices/graphics.h"
#include "devices/sixel_library.h"

namespace {

TEST(TerminalAnswers, SixelKittyAndPixelSizeFromTheReplies) {
  // The attributes include 4, so sixel is set; there is no graphics query answer, so kitty stays
  // false.
  const TerminalAnswers xterm = parse_terminal_answers("\x1b[?63;1;2;4;6;9;15;22c");
  EXPECT_TRUE(xterm.answered);
  EXPECT_TRUE(xterm.sixel);
  EXPECT_FALSE(xterm.kitty);

  const TerminalAnswers plain = parse_terminal_answers("\x1b[?1;2c");
  EXPECT_TRUE(plain.answered);
  EXPECT_FALSE(plain.sixel);

  // Only the item 4 counts; 14 contains the digit but is another item.
  const TerminalAnswers attribute_14 = parse_terminal_answers("\x1b[?64;14c");
  EXPECT_FALSE(attribute_14.sixel);

  // The window size answer gives the height first: 700 pixels down, 1200 across.
  const TerminalAnswers kitty =
      parse_terminal_answers("\x1b_Gi=31;OK\x1b\\\x1b[4;700;1200t\x1b[?62;22c");
  EXPECT_TRUE(kitty.kitty);
  EXPECT_FALSE(kitty.sixel);
  EXPECT_EQ(kitty.pixel_width, 1200);
  EXPECT_EQ(kitty.pixel_height, 700);

  // xterm's graphics limit (XTSMGRAPHICS); a failure status or another item says none.
  const TerminalAnswers limit =
      parse_terminal_answers("\x1b[4;316;484t\x1b[?2;0;1000;1000S\x1b[?63;4c");
  EXPECT_EQ(limit.graphics_width, 1000);
  EXPECT_EQ(limit.graphics_height, 1000);
  EXPECT_EQ(limit.pixel_width, 484);
  EXPECT_EQ(limit.pixel_height, 316);
  // The first reply has failure status 3; the second answers item 1, not the graphics item 2.
  for (const char* no_limit : {"\x1b[?2;3;0S\x1b[?63;4c", "\x1b[?1;0;256S\x1b[?63;4c"}) {
    const TerminalAnswers none = parse_terminal_answers(no_limit);
    EXPECT_EQ(none.graphics_width, 0);
    EXPECT_EQ(none.graphics_height, 0);
  }
  // Sizes past any taken, up to numbers that overflow an int, count as the largest.
  const TerminalAnswers hostile =
      parse_terminal_answers("\x1b[4;65535;99999999999999t\x1b[?2;0;65535;65535S\x1b[?63;4c");
  // 99999999999999 overflows an int yet still counts as kLargestTerminalPixels, as do the 65535
  // sizes.
  EXPECT_EQ(hostile.pixel_width, kLargestTerminalPixels);
  EXPECT_EQ(hostile.pixel_height, kLargestTerminalPixels);
  EXPECT_EQ(hostile.graphics_width, kLargestTerminalPixels);
  EXPECT_EQ(hostile.graphics_height, kLargestTerminalPixels);

  // A refusal of the graphics query, keys typed meanwhile, and no device attributes yet.
  const TerminalAnswers partial = parse_terminal_answers("ab\x1b_Gi=31;ENOTSUPPORTED\x1b\\");
  // "ab" are keys typed before the replies; without the device attributes nothing counts as
  // answered, and the refusal leaves kitty false.
  EXPECT_FALSE(partial.answered);
  EXPECT_FALSE(partial.kitty);
}

TEST(TerminalGraphicsNamed, TheThreeNamesInAnyCase) {
  TerminalGraphics g = TerminalGraphics::text;
  EXPECT_TRUE(terminal_graphics_named("SIXEL", g));
  EXPECT_EQ(g, TerminalGraphics::sixel);
  EXPECT_TRUE(terminal_graphics_named("Kitty", g));
  EXPECT_EQ(g, TerminalGraphics::kitty);
  EXPECT_TRUE(terminal_graphics_named("text", g));
  EXPECT_EQ(g, TerminalGraphics::text);
  // The text kind draws braille, but "braille" is not one of the accepted names.
  EXPECT_FALSE(terminal_graphics_named("braille", g));
  EXPECT_FALSE(terminal_graphics_named(nullptr, g));
}

// A 720 x 348 picture with 9 x 14 pixel character cells.
const DisplayMode kHerc = {"TERM", 720, 348, 9, 14, FG_TERMINAL_IDENTIFICATION};

class TerminalDeviceTest : public ::testing::TestWithParam<TerminalGraphics> {
 protected:
  void SetUp() override {
    // Sixel needs libsixel at run time, so without it the sixel instance is skipped instead of
    // failing.
    if (GetParam() == TerminalGraphics::sixel && !sixel_functions())
      GTEST_SKIP() << "libsixel is not installed";
    null_ = open("/dev/null", O_WRONLY);
    ASSERT_GE(null_, 0);
    // Columns, rows, pixel width, pixel height: the room is 720 x (375 / 25 x 24 = 360), so the
    // picture is shown at scale 1.
    ASSERT_EQ(terminal_device_start_for_test(kHerc, GetParam(), {80, 25, 720, 375}, null_),
              FG_TERMINAL_IDENTIFICATION);
  }
  void TearDown() override {
    // The device is shut down before the descriptor it writes to is closed.
    fg_shutdown();
    if (null_ >= 0) close(null_);
  }
  int null_ = -1;
};

// A chart-like picture: lines, a filled box, text.
void draw_busy_picture(int i) {
  // Clearing first means equal values of i draw exactly the same pixels.
  fg_fill_box(fg_graphics.background, PixelMode::replace, fg_graphics.displaybox);
  for (int k = 0; k < 40; ++k)
    fg_draw_line(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(k % 9),
                 {k * 17 + i, 0, 719 - k * 13, 347}, fg_graphics.displaybox);
  fg_fill_box(Colour::foreground, PixelMode::replace, {100, 100, 300, 200});
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 99, 70, "Vertical bar chart",
                 fg_graphics.displaybox);
}

TEST_P(TerminalDeviceTest, AnUnchangedPictureIsNotSentAgain) {
  draw_busy_picture(0);
  fg_graphics.device->present();
  const long long first = terminal_device_bytes_written();
  EXPECT_GT(first, 0);
  fg_graphics.device->present();
  // Nothing changed since the last present, so nothing more is written.
  EXPECT_EQ(terminal_device_bytes_written(), first);
  // Drawing the same pixels again changes nothing either.
  draw_busy_picture(0);
  fg_graphics.device->present();
  EXPECT_EQ(terminal_device_bytes_written(), first);
  // Inverting changes pixels, so the next present writes again.
  fg_fill_box(Colour::foreground, PixelMode::invert, {400, 250, 700, 340});
  fg_graphics.device->present();
  EXPECT_GT(terminal_device_bytes_written(), first);
}

TEST_P(TerminalDeviceTest, PresentingAFullPictureTakesAtMostFiveMilliseconds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "timings are not measured under the sanitizers";
#endif
  // At full size, made smaller (an 80 x 24 xterm) and enlarged twice.
  const TerminalSize sizes[] = {
      {80, 25, 720, 375}, {80, 24, 484, 316}, {250, 58, 1500, 754}, {200, 60, 1600, 960}};
  // On the 484 x 316 terminal the room is 480 x 299, so the picture shrinks to 480 x 232 grey; the
  // last two enlarge it twice, to 1440 x 696.
  for (const TerminalSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.pixel_width) + "x" + std::to_string(size.pixel_height));
    // Starting again shuts down the device started before.
    ASSERT_NE(terminal_device_start_for_test(kHerc, GetParam(), size, null_), 0);
    // The best of several tries (a busy machine slows some), each with a picture
    // changed all over.
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
      draw_busy_picture(i);
      const auto start = std::chrono::steady_clock::now();
      fg_graphics.device->present();
      const auto took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
      best = std::min(best, took.count());
    }
    EXPECT_LE(best, 5.0);
  }
}

// Each test of the suite runs once for each picture kind.
INSTANTIATE_TEST_SUITE_P(Each, TerminalDeviceTest,
                         ::testing::Values(TerminalGraphics::sixel, TerminalGraphics::kitty,
                                           TerminalGraphics::text));

TEST(TerminalTextCells, UprightTextIsKeptUntilFilledOverAndComesBackWithItsArea) {
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  // Pixel size 0 x 0 means the terminal said nothing about its area.
  ASSERT_NE(terminal_device_start_for_test(kHerc, TerminalGraphics::text, {80, 25, 0, 0}, null), 0);
  std::vector<TextCell>& cells = *fg_graphics.device->text_cells();
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 9, 14, "ab", fg_graphics.displaybox);
  fg_draw_string(Colour::foreground, PixelMode::replace, 1, 300, 14, "up",
                 fg_graphics.displaybox);  // rotated
  fg_draw_string(Colour::foreground, PixelMode::invert, 0, 400, 14, "xor", fg_graphics.displaybox);
  // Only upright text drawn with replace is kept: the rotated "up" and the inverted "xor" leave no
  // cells.
  EXPECT_EQ(cells, (std::vector<TextCell>{{9, 14, 'a'}, {18, 14, 'b'}}));

  // A menu over the "b": saved with its area, gone while the menu shows, back after.
  SavedAreaHandle saved = fg_save({18, 0, 100, 40});
  fg_fill_box(Colour::background, PixelMode::replace, {18, 0, 100, 40});
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 27, 14, "M", fg_graphics.displaybox);
  // The fill removes the "b" at x 18 inside the box, and the "M" is added.
  EXPECT_EQ(cells, (std::vector<TextCell>{{9, 14, 'a'}, {27, 14, 'M'}}));
  fg_restore(std::move(saved));
  // Restoring brings back the saved "b" and drops the "M" drawn over it.
  EXPECT_EQ(cells, (std::vector<TextCell>{{9, 14, 'a'}, {18, 14, 'b'}}));

  // Text written again in the same place replaces it; an inverting fill keeps it.
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 9, 14, "c", fg_graphics.displaybox);
  fg_fill_box(Colour::foreground, PixelMode::invert, {0, 0, 100, 100});
  // The "c" replaces the "a" at x 9 and comes last in drawing order; the inverting fill removes
  // neither.
  EXPECT_EQ(cells, (std::vector<TextCell>{{18, 14, 'b'}, {9, 14, 'c'}}));
  fg_fill_box(Colour::background, PixelMode::replace, fg_graphics.displaybox);
  // A replacing fill over the whole display removes every cell.
  EXPECT_TRUE(cells.empty());
  fg_shutdown();
  close(null);
}

}  // namespace
