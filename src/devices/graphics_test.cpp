#include "devices/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "devices/fg_ram_internal.h"
#include "devices/font.h"
#include "devices/test_support.h"

namespace {

constexpr Box kScreen = {0, 0, MY_XMAX, MY_YMAX};

// ---- clipper ----

struct ClipCase {
  const char* name;
  Segment line;
  bool kept;
  Segment expected;
};

TEST(ClipLine, CrossingsAndRejections) {
  const Box clip = {0, 0, 99, 99};
  const ClipCase cases[] = {
      {"inside untouched", {10, 10, 20, 30}, true, {10, 10, 20, 30}},
      {"both left", {-10, 5, -1, 50}, false, {}},
      {"both right", {100, 5, 300, 50}, false, {}},
      {"both below", {5, -1, 50, -30}, false, {}},
      {"both above", {5, 100, 50, 100}, false, {}},
      {"horizontal through", {-50, 10, 150, 10}, true, {0, 10, 99, 10}},
      {"vertical through", {5, -20, 5, 200}, true, {5, 0, 5, 99}},
      {"diagonal through corners", {-10, -10, 110, 110}, true, {0, 0, 99, 99}},
      // slope 0.5: 0 + 0.5 * 3 = 1.5 truncates to 1
      {"positive crossing truncated", {-3, 0, 7, 5}, true, {0, 1, 7, 5}},
      // slope -0.5: the crossing 5 - 1.5 = 3.5 truncates to 3
      {"negative crossing truncated", {-3, 5, 7, 0}, true, {0, 3, 7, 0}},
      // the crossing is truncated as a whole: 60 - 50/60 * 10 = 51.67 gives 51
      {"falling line enters at the left", {-10, 60, 50, 10}, true, {0, 51, 50, 10}},
      // top edge: x = 50 + (99 - 120) / 4 = 44.75 gives 44
      {"steep line enters at the top", {50, 120, 20, 0}, true, {44, 99, 20, 0}},
      // the end beyond two edges: the x crossing is still below, the y one is used
      {"enters through the bottom", {-10, -20, 20, 40}, true, {0, 0, 20, 40}},
      {"passes by the corner", {-10, 5, 5, -10}, false, {}},
      {"point inside", {3, 3, 3, 3}, true, {3, 3, 3, 3}},
      {"point on the edge", {99, 0, 99, 0}, true, {99, 0, 99, 0}},
      {"point outside", {-1, 3, -1, 3}, false, {}},
      {"huge horizontal", {INT_MIN, 50, INT_MAX, 50}, true, {0, 50, 99, 50}},
      {"huge vertical", {50, INT_MAX, 50, INT_MIN}, true, {50, 99, 50, 0}},
      {"huge diagonal", {-2000000000, -2000000000, 2000000000, 2000000000}, true, {0, 0, 99, 99}},
      {"huge diagonal missing", {INT_MIN, INT_MAX, INT_MAX, INT_MIN + 1000}, false, {}},
      {"one far end", {10, 10, 1000000000, 1000000000}, true, {10, 10, 99, 99}},
  };
  for (const ClipCase& c : cases) {
    Segment line = c.line;
    EXPECT_EQ(clip_line(line, clip), c.kept) << c.name;
    if (c.kept && clip_line(line = c.line, clip)) {
      EXPECT_EQ(line, c.expected) << c.name << ": got " << line.x1 << "," << line.y1 << " "
                                  << line.x2 << "," << line.y2;
    }
  }
}

TEST(ClipLine, KeptEndsAlwaysLieInTheBox) {
  // Random segments, many far outside: whatever is kept must be inside, and the
  // clipper must answer every one.
  const Box clip = {20, 10, 300, 200};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> near(-400, 700), any(INT_MIN, INT_MAX);
  for (int i = 0; i < 20000; ++i) {
    auto pick = [&] { return i % 4 == 3 ? any(random) : near(random); };
    Segment line = {pick(), pick(), pick(), pick()};
    if (!clip_line(line, clip)) continue;
    for (auto [x, y] : {std::pair{line.x1, line.y1}, std::pair{line.x2, line.y2}}) {
      ASSERT_TRUE(x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2) << x << "," << y;
    }
  }
}

// ---- lines ----

class Lines : public RamTest {};

// The 48 pixels of row y from x = 0, as '#' and '.'.
std::string row_bits(int y, int x1 = 0, int x2 = 47) {
  return picture({x1, y, x2, y});
}

std::string pattern_text(uint16_t mask, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (mask >> (15 - i % 16)) & 1 ? '#' : '.';
  return out + '\n';
}

TEST_F(Lines, StylesFollowTheirMasksFromTheFirstEnd) {
  const uint16_t expected[9] = {0xFFFF, 0xFFC0, 0x8888, 0xE4E4, 0xF0F0,
                                0xFF24, 0xCCCC, 0xAAAA, 0x8080};
  for (int style = 0; style < 9; ++style) {
    ASSERT_EQ(FG_LINE_STYLE_MASKS[style], expected[style]);
    const std::string want = pattern_text(expected[style], 48);  // three rounds of 16
    fg_fill_box(Colour::background, PixelMode::replace, kScreen);
    fg_draw_line(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(style),
                 {0, 0, 47, 0}, kScreen);
    EXPECT_EQ(row_bits(0), want) << "style " << style;

    // Drawn from the right: the pattern starts at the right end.
    fg_draw_line(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(style),
                 {47, 1, 0, 1}, kScreen);
    std::string reversed(want.rbegin() + 1, want.rend());
    EXPECT_EQ(row_bits(1), reversed + '\n') << "style " << style;

    // Clipped: the pattern restarts at the clip edge, not at the cut-off end.
    fg_draw_line(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(style),
                 {-5, 2, 47, 2}, kScreen);
    EXPECT_EQ(row_bits(2), want) << "style " << style;
    fg_draw_line(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(style),
                 {10, 3, 200, 3}, {10, 0, 57, 347});
    EXPECT_EQ(row_bits(3, 10, 57), want) << "style " << style;
  }
}

TEST_F(Lines, StyleCountsPixelsAlongDiagonals) {
  // An x-major line steps one x per pixel: style 2 (8888) keeps every fourth
  // pixel of the solid line.
  fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {0, 0, 19, 9}, kScreen);
  std::string expected = picture({0, 0, 19, 9});
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] == '#' && (i % 21) % 4 != 0) expected[i] = '.';
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_line(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(2), {0, 0, 19, 9},
               kScreen);
  EXPECT_EQ(picture({0, 0, 19, 9}), expected);
}

TEST_F(Lines, BresenhamEndsAndSteps) {
  fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {1, 1, 8, 4}, kScreen);
  EXPECT_EQ(picture({0, 0, 9, 5}), rows({
                                       "..........",
                                       ".......##.",
                                       ".....##...",
                                       "...##.....",
                                       ".##.......",
                                       "..........",
                                   }));
}

// Solid vertical lines take the device's column fill: each pixel once, either way.
TEST_F(Lines, VerticalLinesEitherWayAndClipped) {
  fg_draw_line(Colour::foreground, PixelMode::invert, LineStyle::solid, {1, 4, 1, 1}, kScreen);
  fg_draw_line(Colour::foreground, PixelMode::invert, LineStyle::solid, {3, 0, 3, 9}, {0, 2, 9, 3});
  fg_draw_line(Colour::foreground, PixelMode::invert, static_cast<LineStyle>(1), {5, 0, 5, 4},
               kScreen);  // dashed: not a fill
  EXPECT_EQ(picture({0, 0, 6, 5}), rows({
                                       ".......",
                                       ".#...#.",
                                       ".#.#.#.",
                                       ".#.#.#.",
                                       ".#...#.",
                                       ".....#.",
                                   }));
}

// Lines are written as runs: the pixels must be those of the step-by-step algorithm
// (every one, or those the style's bits keep), each inverted exactly once, at every
// slope and in every direction.
TEST_F(Lines, LinesAtEverySlopeMatchThePixelSteps) {
  auto reference = [](Segment l, uint16_t mask) {
    std::set<std::pair<int, int>> pixels;
    int bit = 15;
    int x = l.x1, y = l.y1;
    const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
    const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
    for (int err = dx + dy;;) {
      if ((mask >> bit) & 1) pixels.insert({x, y});
      bit = bit == 0 ? 15 : bit - 1;
      if (x == l.x2 && y == l.y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
    return pixels;
  };
  const Box area = {0, 0, 80, 80};
  for (int ex = 0; ex <= 80; ex += 4) {
    for (int ey : {0, 1, 7, 13, 40, 79, 80}) {
      for (const Segment line :
           {Segment{40, 40, ex, ey}, Segment{ex, ey, 40, 40}, Segment{ey, ex, 40, 40}}) {
        for (int style : {0, 3, 5}) {
          fg_fill_box(Colour::background, PixelMode::replace, kScreen);
          fg_draw_line(Colour::foreground, PixelMode::invert, static_cast<LineStyle>(style), line,
                       kScreen);
          const auto expected = reference(line, FG_LINE_STYLE_MASKS[style]);
          for (int y = area.y1; y <= area.y2; ++y)
            for (int x = area.x1; x <= area.x2; ++x)
              ASSERT_EQ(on(x, y), expected.count({x, y}) == 1)
                  << x << "," << y << " on " << line.x1 << "," << line.y1 << " " << line.x2 << ","
                  << line.y2 << " style " << style;
        }
      }
    }
  }
}

TEST_F(Lines, NothingOutsideTheClipOrTheDisplay) {
  fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {-1000, -1000, 5000, 5000},
               {0, 0, 9999, 9999});
  EXPECT_TRUE(on(0, 0));
  EXPECT_TRUE(on(347, 347));
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {0, 5, 719, 5},
               {100, 0, 199, 10});
  EXPECT_FALSE(on(99, 5));
  EXPECT_TRUE(on(100, 5));
  EXPECT_TRUE(on(199, 5));
  EXPECT_FALSE(on(200, 5));
}

// ---- boxes ----

class Boxes : public RamTest {};

TEST_F(Boxes, FillReplaceXorAndCutToTheDisplay) {
  fg_fill_box(Colour::foreground, PixelMode::replace, {-5, -5, 3, 2});
  fg_fill_box(Colour::foreground, PixelMode::invert, {2, 1, 5, 3});
  EXPECT_EQ(picture({0, 0, 6, 4}), rows({
                                       ".......",
                                       "..####.",
                                       "##..##.",
                                       "##..##.",
                                       "####...",
                                   }));
  fg_fill_box(Colour::foreground, PixelMode::invert, {2, 1, 5, 3});
  EXPECT_EQ(picture({0, 0, 6, 4}), rows({".......", ".......", "####...", "####...", "####..."}));
  // Corners in any order; wholly outside changes nothing.
  fg_fill_box(Colour::background, PixelMode::replace, {3, 2, 0, 0});
  fg_fill_box(Colour::foreground, PixelMode::replace, {720, 0, 9000, 10});
  EXPECT_EQ(picture(kScreen).find('#'), std::string::npos);
  // A thin tall box (filled column by column) over a wide flat one: each pixel once.
  fg_fill_box(Colour::foreground, PixelMode::invert, {0, 2, 6, 3});
  fg_fill_box(Colour::foreground, PixelMode::invert, {4, 0, 2, 5});
  EXPECT_EQ(picture({0, 0, 6, 5}),
            rows({"..###..", "..###..", "##...##", "##...##", "..###..", "..###.."}));
}

TEST_F(Boxes, OutlineIsClippedAndInvertsEachPixelOnce) {
  fg_draw_box(Colour::foreground, PixelMode::invert, LineStyle::solid, {1, 1, 6, 4}, kScreen);
  const std::string outline = rows({
      "........",
      ".######.",
      ".#....#.",
      ".#....#.",
      ".######.",
      "........",
  });
  EXPECT_EQ(picture({0, 0, 7, 5}), outline);
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_box(Colour::foreground, PixelMode::replace, LineStyle::solid, {1, 1, 6, 4}, {0, 0, 3, 5});
  EXPECT_EQ(picture({0, 0, 7, 5}), rows({
                                       "........",
                                       ".###....",
                                       ".#......",
                                       ".#......",
                                       ".###....",
                                       "........",
                                   }));
}

// ---- ellipses ----

class Ellipses : public RamTest {
 protected:
  static std::set<std::pair<int, int>> drawn(const Box& b) {
    std::set<std::pair<int, int>> out;
    for (int y = b.y1; y <= b.y2; ++y)
      for (int x = b.x1; x <= b.x2; ++x)
        if (on(x, y)) out.insert({x, y});
    return out;
  }
};

TEST_F(Ellipses, FullCircleIsSymmetricClosedAndDrawnOnce) {
  fg_draw_ellipse(Colour::foreground, PixelMode::replace, {10, 10, 4, 4, 0, 3600}, kScreen);
  EXPECT_EQ(picture({4, 4, 16, 16}), rows({
                                         ".............",
                                         ".............",
                                         ".....###.....",
                                         "...##...##...",
                                         "..#.......#..",
                                         "..#.......#..",
                                         "..#.......#..",
                                         "..#.......#..",
                                         "..#.......#..",
                                         "...##...##...",
                                         ".....###.....",
                                         ".............",
                                         ".............",
                                     }));
  // Inverting draws the same pixels: no joint is drawn twice.
  const auto replaced = drawn({0, 0, 40, 40});
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_ellipse(Colour::foreground, PixelMode::invert, {10, 10, 4, 4, 0, 3600}, kScreen);
  EXPECT_EQ(drawn({0, 0, 40, 40}), replaced);
}

// An ellipse drawn over is the union of its pieces: the polygon of one-pixel sides
// whose corners are the rounded points of the arc, worked out here as plainly as can
// be. Arcs of many sizes and angles, at places on, partly off and off the display,
// each drawn twice in a row (the second time from the points kept of the first) and
// after another arc.
TEST_F(Ellipses, SameAsTheirPiecesWhereverTheyAreDrawn) {
  std::mt19937 random(7);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < 300; ++i) {
    const EllipseArc arc = {
        between(-30, MY_XMAX + 30), between(-30, MY_YMAX + 30), between(1, 40), between(1, 40),
        between(-3600, 3600),       between(-3600, 7200)};
    const Box clip = between(0, 2) ? kScreen
                                   : Box{between(0, 300), between(0, 150), between(300, MY_XMAX),
                                         between(150, MY_YMAX)};
    // The pieces, as plainly as can be.
    fg_fill_box(Colour::background, PixelMode::replace, kScreen);
    const double rx = arc.x_radius, ry = arc.y_radius;
    int64_t sweep = int64_t{arc.end_angle} - arc.start_angle;
    if (sweep < 0) sweep = (sweep % 3600 + 3600) % 3600;
    if (sweep >= 3600) sweep = 3600;
    const double pi = 3.14159265358979323846;
    const double length = std::max(rx, ry) * 2.0 * pi * static_cast<double>(sweep) / 3600.0;
    const int pieces = static_cast<int>(std::clamp(std::ceil(length), 1.0, 8192.0));
    auto point = [&](int k) {
      const double a = (arc.start_angle + static_cast<double>(sweep) * k / pieces) * pi / 1800.0;
      return std::pair<int, int>{static_cast<int>(std::round(arc.x + rx * std::cos(a))),
                                 static_cast<int>(std::round(arc.y + ry * std::sin(a)))};
    };
    for (int k = 0; k < pieces; ++k) {
      const auto [x1, y1] = point(k);
      const auto [x2, y2] = point(k + 1);
      fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {x1, y1, x2, y2},
                   clip);
    }
    const auto expected = drawn(kScreen);
    for (int time = 0; time < 2; ++time) {
      fg_fill_box(Colour::background, PixelMode::replace, kScreen);
      fg_draw_ellipse(Colour::foreground, PixelMode::replace, arc, clip);
      ASSERT_EQ(drawn(kScreen), expected) << "arc " << i << ", time " << time;
    }
  }
}

TEST_F(Ellipses, ArcsClipsAndDegenerateSizes) {
  // A quarter arc from 0 to 90 degrees: the upper right part only, both ends drawn.
  fg_draw_ellipse(Colour::foreground, PixelMode::invert, {100, 100, 20, 10, 0, 900}, kScreen);
  for (auto [x, y] : drawn({50, 50, 150, 150})) {
    EXPECT_GE(x, 100);
    EXPECT_GE(y, 100);
  }
  EXPECT_TRUE(on(120, 100));
  EXPECT_TRUE(on(100, 110));

  // Clipping keeps exactly the pixels of the whole ellipse that lie in the box.
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_ellipse(Colour::foreground, PixelMode::replace, {100, 100, 30, 20, 0, 3600}, kScreen);
  std::set<std::pair<int, int>> expected;
  for (auto p : drawn({60, 70, 140, 130}))
    if (p.first <= 110 && p.second >= 95) expected.insert(p);
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_ellipse(Colour::foreground, PixelMode::replace, {100, 100, 30, 20, 0, 3600},
                  {0, 95, 110, 347});
  EXPECT_EQ(drawn({60, 70, 140, 130}), expected);

  // Radius 0 is a dot; a huge ellipse around the screen ends quickly and draws
  // nothing inside it; one hanging off the display is cut to it.
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_ellipse(Colour::foreground, PixelMode::replace, {5, 5, 0, 0, 0, 3600}, kScreen);
  EXPECT_EQ(drawn({0, 0, 10, 10}), (std::set<std::pair<int, int>>{{5, 5}}));
  fg_draw_ellipse(Colour::foreground, PixelMode::replace,
                  {360, 170, INT_MAX, INT_MIN, INT_MIN, INT_MAX}, kScreen);
  fg_draw_ellipse(Colour::foreground, PixelMode::replace, {0, 0, 10, 10, 0, 3600}, kScreen);
  EXPECT_TRUE(on(10, 0));
  EXPECT_TRUE(on(0, 10));
}

// ---- flood fill ----

class FloodFill : public RamTest {};

TEST_F(FloodFill, StopsAtTheBoundaryColour) {
  // A winding room with a closed pocket: the fill must go down and up the
  // corridors, and leave the pocket and the pixel outside alone.
  const char* room[] = {
      "############", "#...#......#", "#.#.#.####.#",
      "#.#.#.#..#.#", "#.#...####.#", "############",
  };
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 12; ++c)
      if (room[r][c] == '#') set(10 + c, 15 - r);
  set(30, 12);
  fg_flood_fill(11, 14, Colour::foreground, Colour::foreground);
  EXPECT_EQ(picture({9, 9, 31, 16}), rows({
                                         ".......................",
                                         ".############..........",
                                         ".############..........",
                                         ".############..........",
                                         ".#######..###........#.",
                                         ".############..........",
                                         ".############..........",
                                         ".......................",
                                     }));
  // Seeding on the boundary colour fills nothing.
  fg_flood_fill(10, 10, Colour::foreground, Colour::foreground);
  EXPECT_FALSE(on(11, 9));
}

// Fills keep their marks between calls: a room left alone while the marks' counter
// goes all the way round must still be filled the next time.
TEST(FloodFillMarks, ARoomLeftAloneForManyFillsIsFilledAgain) {
  struct TwoRooms : Device {  // one row: room, wall, room
    int written = 0;
    Colour read_pixel(int x, int) override {
      return x == 1 ? Colour::foreground : Colour::background;
    }
    void write_pixel(Colour, PixelMode, int, int) override { ++written; }
  };
  auto device = std::make_unique<TwoRooms>();
  TwoRooms* rooms = device.get();
  fg_install(std::move(device), Box{0, 0, 2, 0}, Box{0, 0, 0, 0}, Colour::background,
             Colour::foreground, 1);
  fg_flood_fill(2, 0, Colour::foreground, Colour::foreground);
  for (int i = 0; i < 65535; ++i) fg_flood_fill(0, 0, Colour::foreground, Colour::foreground);
  rooms->written = 0;
  fg_flood_fill(2, 0, Colour::foreground, Colour::foreground);
  EXPECT_EQ(rooms->written, 1);
  fg_shutdown();
}

TEST_F(FloodFill, WholeScreenAndFillColourUnlikeTheBoundary) {
  fg_flood_fill(360, 170, Colour::foreground, Colour::foreground);
  EXPECT_EQ(picture(kScreen).find('.'), std::string::npos);
  // Filling with the background up to the foreground, from a background pixel,
  // repaints a region already in the fill colour: it must still end.
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_box(Colour::foreground, PixelMode::replace, LineStyle::solid, {100, 100, 200, 200},
              kScreen);
  fg_flood_fill(150, 150, Colour::background, Colour::foreground);
  EXPECT_TRUE(on(100, 150));
  EXPECT_FALSE(on(150, 150));
  // Seeds outside the display do nothing.
  fg_flood_fill(-1, 0, Colour::foreground, Colour::foreground);
  fg_flood_fill(0, 348, Colour::foreground, Colour::foreground);
  EXPECT_FALSE(on(0, 0));
}

// ---- text ----

class Text : public RamTest {
 protected:
  // Offsets (relative to the start point) of the pixels drawn in a 60-pixel
  // square around (300, 150).
  static std::set<std::pair<int, int>> offsets() {
    std::set<std::pair<int, int>> out;
    for (int y = 90; y <= 210; ++y)
      for (int x = 240; x <= 360; ++x)
        if (on(x, y)) out.insert({x - 300, y - 150});
    return out;
  }
};

TEST_F(Text, GlyphSitsInItsCellTopRowUppermost) {
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 20, 30, "A", kScreen);
  EXPECT_EQ(picture({20, 30, 28, 43}), rows({
                                           ".........",
                                           ".........",
                                           "..###....",
                                           ".##.##...",
                                           "##...##..",
                                           "##...##..",
                                           "##...##..",
                                           "#######..",
                                           "##...##..",
                                           "##...##..",
                                           "##...##..",
                                           ".........",
                                           ".........",
                                           ".........",
                                       }));
}

TEST_F(Text, QuarterTurnsRotateTheUnturnedLayoutAboutTheStart) {
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 300, 150, "Fj", kScreen);
  const auto unturned = offsets();
  ASSERT_FALSE(unturned.empty());
  for (auto [a, b] : unturned) {
    EXPECT_TRUE(a >= 0 && a < 18 && a % 9 != 8 && b >= 0 && b < 14) << a << "," << b;
  }
  for (int q : {1, 2, 3, -1, 5}) {
    fg_fill_box(Colour::background, PixelMode::replace, kScreen);
    fg_draw_string(Colour::foreground, PixelMode::replace, q, 300, 150, "Fj", kScreen);
    std::set<std::pair<int, int>> expected;
    const int turns = (q % 4 + 4) % 4;
    for (auto [a, b] : unturned) {
      const std::pair<int, int> turned[] = {{a, b}, {-b, a}, {-a, -b}, {b, -a}};
      expected.insert(turned[turns]);
    }
    EXPECT_EQ(offsets(), expected) << "rotation " << q;
  }
}

// Clipping a text gives exactly the pixels of the unclipped text inside the clip box,
// and none outside it, for texts that start before, across and beyond the box in
// every rotation.
TEST_F(Text, ClippedTextIsTheWholeTextCutToTheBox) {
  const Box clip = {100, 100, 160, 150};
  auto set_pixels = [] {
    int n = 0;
    for (int y = 0; y <= MY_YMAX; ++y)
      for (int b = 0; b < FG_RAM_ROW_BYTES; ++b) n += __builtin_popcount(fg_ram_row(y)[b]);
    return n;
  };
  for (int q = 0; q < 4; ++q) {
    for (int x = 10; x <= 260; x += 23) {
      for (int y = 10; y <= 260; y += 19) {
        fg_fill_box(Colour::background, PixelMode::replace, kScreen);
        fg_draw_string(Colour::foreground, PixelMode::replace, q, x, y, "ABCDEFGHIJKL", kScreen);
        const std::string expected = picture(clip);
        fg_fill_box(Colour::background, PixelMode::replace, kScreen);
        fg_draw_string(Colour::foreground, PixelMode::replace, q, x, y, "ABCDEFGHIJKL", clip);
        ASSERT_EQ(picture(clip), expected) << "rotation " << q << " at " << x << "," << y;
        ASSERT_EQ(set_pixels(), static_cast<int>(std::count(expected.begin(), expected.end(), '#')))
            << "outside the clip box: rotation " << q << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(Text, ClipBoxDisplayEdgeAndOddText) {
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 20, 30, "AAAA", {20, 30, 35, 38});
  EXPECT_EQ(picture({20, 30, 40, 43}), rows({
                                           ".....................",
                                           ".....................",
                                           ".....................",
                                           ".....................",
                                           ".....................",
                                           "##...##..##...##.....",
                                           "##...##..##...##.....",
                                           "#######..#######.....",
                                           "##...##..##...##.....",
                                           "##...##..##...##.....",
                                           "##...##..##...##.....",
                                           ".....................",
                                           ".....................",
                                           ".....................",
                                       }));
  // Off the display edges, far away, rotated off the bottom, blank codes and a null
  // text: nothing outside is touched and nothing fails.
  fg_fill_box(Colour::background, PixelMode::replace, kScreen);
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 715, 340, "WW", kScreen);
  EXPECT_TRUE(on(715, 343));  // the left stroke of row 10 of the glyph
  fg_draw_string(Colour::foreground, PixelMode::replace, 3, 5, 5, "WW", kScreen);
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, INT_MAX - 5, INT_MIN, "WW", kScreen);
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 100, 100, "\x01\x7f\x9f", kScreen);
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 100, 100, nullptr, kScreen);
  EXPECT_EQ(picture({90, 90, 140, 120}).find('#'), std::string::npos);
}

TEST(Font, LatinOnePlacementAndBlankCodes) {
  for (const Font* font : {&font_8x8, &font_8x14, &font_8x16}) {
    auto blank = [&](int code) {
      for (int r = 0; r < font->height; ++r)
        if (font->row(static_cast<unsigned char>(code), r)) return false;
      return true;
    };
    EXPECT_EQ(font->width, 8);
    for (int code : {0, 31, 32, 127, 159, 160}) EXPECT_TRUE(blank(code)) << code;
    for (int code : {int{'!'}, int{'A'}, int{'z'}, int{'~'}, 0xE9 /* e acute */, 0xFF})
      EXPECT_FALSE(blank(code)) << code;
  }
  EXPECT_EQ(&font_for_cell_height(14), &font_8x14);
  EXPECT_EQ(&font_for_cell_height(8), &font_8x8);
  EXPECT_EQ(&font_for_cell_height(16), &font_8x16);
}

// ---- saved areas and device life ----

class SavedAreas : public RamTest {};

TEST_F(SavedAreas, RestoreGivesBackExactlyTheSavedPixels) {
  std::mt19937 random(3);
  for (int i = 0; i < 3000; ++i)
    set(static_cast<int>(random() % 200), static_cast<int>(random() % 100));
  const Box saved = {0, 20, 150, 347};
  const std::string inside = picture(saved);
  const std::string outside = picture({151, 0, 300, 347});
  SavedAreaHandle area = fg_save({-10, 20, 150, 400});  // cut to the display
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->box, saved);
  fg_fill_box(Colour::foreground, PixelMode::invert, {0, 0, 300, 347});
  fg_restore(std::move(area));
  EXPECT_EQ(picture(saved), inside);
  // Around it the inverted pixels stay inverted.
  std::string inverted = outside;
  for (char& c : inverted)
    if (c != '\n') c = c == '#' ? '.' : '#';
  EXPECT_EQ(picture({151, 0, 300, 347}), inverted);

  // A box off the display saves nothing and restores nothing; a null handle is ignored.
  SavedAreaHandle none = fg_save({800, 0, 900, 10});
  ASSERT_NE(none, nullptr);
  fg_restore(std::move(none));
  fg_restore(nullptr);
}

TEST(DeviceLife, ShutDownTwiceAndDrawWithoutADevice) {
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  EXPECT_EQ(fg_graphics.display, FG_RAM_IDENTIFICATION);
  fg_shutdown();
  EXPECT_EQ(fg_graphics.display, 0);
  EXPECT_EQ(fg_graphics.device, nullptr);
  fg_shutdown();
  EXPECT_EQ(fg_graphics.display, 0);
  fg_fill_box(Colour::foreground, PixelMode::replace, kScreen);
  fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {0, 0, MY_XMAX, MY_YMAX},
               kScreen);
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 0, 0, "x", kScreen);
  fg_flood_fill(1, 1, Colour::foreground, Colour::foreground);
  fg_write_pixel(Colour::foreground, PixelMode::replace, 0, 0);
  EXPECT_EQ(fg_read_pixel(0, 0), Colour::background);
  EXPECT_EQ(fg_start_graphics(), 0);
}

// The drawing routines keep the rows of the device they drew on; a new device of the
// same size must be drawn on through its own rows (the sanitizer build would report
// the first device's freed rows).
TEST(DeviceLife, ANewDeviceOfTheSameSizeGetsThePixels) {
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {0, 0, 9, 0}, kScreen);
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  EXPECT_EQ(fg_read_pixel(0, 0), Colour::background);
  fg_draw_lines(Colour::foreground, PixelMode::replace,
                std::vector<StyledLine>(40, {{0, 0, 9, 0}, LineStyle::solid}).data(), 40, kScreen);
  EXPECT_EQ(fg_ram_row(0)[0], 0xFF);
  EXPECT_EQ(fg_ram_row(0)[1], 0x03);
  fg_shutdown();
}

}  // namespace
