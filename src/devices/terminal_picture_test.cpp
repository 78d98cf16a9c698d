#include "devices/terminal_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/sixel_library.h"

#ifdef ZEMBRA_HAVE_PNG
#include <png.h>
#endif

namespace {

// A surface with a fixed scatter of set pixels (and its corners set, so that an
// image cut short or shifted shows).
BitSurface scattered(int width, int height) {
  BitSurface s(width, height);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 3 == 0) s.write(Colour::foreground, PixelMode::replace, x, y);
    }
  s.write(Colour::foreground, PixelMode::replace, 0, 0);
  s.write(Colour::foreground, PixelMode::replace, width - 1, height - 1);
  s.write(Colour::background, PixelMode::replace, width - 1, 0);
  return s;
}

// The picture the terminal should show: each surface pixel a scale x scale block,
// rows from the top, 1 for the foreground.
std::vector<int> expected_pixels(const BitSurface& s, int scale) {
  const int w = s.width() * scale, h = s.height() * scale;
  std::vector<int> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[static_cast<size_t>(y) * w + x] =
          static_cast<int>(s.read(x / scale, s.height() - 1 - y / scale));
  return out;
}

// A small sixel decoder: the image as the grey of each pixel in percent (the red of
// the colour register painted; -1 unpainted), rows from the top; width and height
// from what was painted.
struct Decoded {
  int width = 0, height = 0;
  std::vector<int> pixels;
};

Decoded decode_sixel(const std::string& text) {
  size_t at = text.find("\x1bP");
  EXPECT_NE(at, std::string::npos);
  at = text.find('q', at);
  EXPECT_NE(at, std::string::npos);
  std::vector<std::vector<int>> image;  // [y][x], -1 unpainted
  std::vector<int> grey(256, 0);
  int colour = 0, x = 0, band = 0;
  auto number = [&](size_t& i) {
    int v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
    return v;
  };
  auto paint = [&](int bits, int count) {
    for (int c = 0; c < count; ++c, ++x)
      for (int b = 0; b < 6; ++b) {
        if (!(bits & (1 << b))) continue;
        const size_t y = static_cast<size_t>(band * 6 + b);
        if (image.size() <= y) image.resize(y + 1);
        if (static_cast<int>(image[y].size()) <= x) image[y].resize(x + 1, -1);
        image[y][x] = grey[colour];
      }
  };
  for (size_t i = at + 1; i < text.size();) {
    const char c = text[i];
    if (c == '\x1b') break;  // ST
    if (c == '"') {          // raster attributes
      ++i;
      for (int k = 0; k < 4 && i < text.size(); ++k) {
        number(i);
        if (i < text.size() && text[i] == ';') ++i;
      }
    } else if (c == '#') {
      ++i;
      colour = number(i);
      if (i < text.size() && text[i] == ';') {
        ++i;
        const int system = number(i);
        int rgb[3] = {};
        for (int& v : rgb) {
          ++i;  // ';'
          v = number(i);
        }
        EXPECT_EQ(system, 2);
        EXPECT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2]);
        grey[colour] = rgb[0];
      }
    } else if (c == '!') {
      ++i;
      const int count = number(i);
      paint(text[i] - 0x3F, count);
      ++i;
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c >= 0x3F && c <= 0x7E) {
      paint(c - 0x3F, 1);
      ++i;
    } else {
      ++i;
    }
  }
  Decoded d;
  d.height = static_cast<int>(image.size());
  for (const auto& row : image) d.width = std::max(d.width, static_cast<int>(row.size()));
  d.pixels.assign(static_cast<size_t>(d.width) * d.height, -1);
  for (int y = 0; y < d.height; ++y)
    for (size_t xx = 0; xx < image[y].size(); ++xx)
      d.pixels[static_cast<size_t>(y) * d.width + xx] = image[y][xx];
  return d;
}

struct SizeCase {
  int width, height, scale;
};
const SizeCase kSizes[] = {{720, 348, 1}, {33, 13, 2}, {8, 7, 3}, {100, 6, 1}};

TEST(Sixel, DecodesBackToTheSurfaceAtEachScale) {
  if (!sixel_functions()) GTEST_SKIP() << "libsixel is not installed";
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " +
                 std::to_string(c.scale));
    const BitSurface s = scattered(c.width, c.height);
    std::string out;
    ASSERT_TRUE(encode_sixel(s, {c.width * c.scale, c.height * c.scale, c.scale}, out));
    const Decoded d = decode_sixel(out);
    // Sixel bands are six rows high: rows past the picture stay unpainted.
    ASSERT_EQ(d.width, c.width * c.scale);
    ASSERT_GE(d.height, c.height * c.scale);
    const std::vector<int> want = expected_pixels(s, c.scale);
    int wrong = 0;
    for (int y = 0; y < c.height * c.scale; ++y)
      for (int x = 0; x < d.width; ++x)
        wrong += d.pixels[static_cast<size_t>(y) * d.width + x] !=
                 100 * want[static_cast<size_t>(y) * d.width + x];
    EXPECT_EQ(wrong, 0);
  }
}

#ifdef ZEMBRA_HAVE_PNG

std::string base64_decode(const std::string& text) {
  std::string out;
  uint32_t value = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) continue;
    value = value << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(Kitty, DecodesBackToTheSurfaceAtEachScale) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " +
                 std::to_string(c.scale));
    const BitSurface s = scattered(c.width, c.height);
    std::string out;
    ASSERT_TRUE(encode_kitty(s, {c.width * c.scale, c.height * c.scale, c.scale}, out));
    // Commands of at most 4096 data bytes; the first names the image and its form,
    // all but the last say more follows.
    std::string data;
    size_t at = 0;
    int commands = 0;
    bool last = false;
    while ((at = out.find("\x1b_G", at)) != std::string::npos) {
      const size_t end = out.find("\x1b\\", at);
      ASSERT_NE(end, std::string::npos);
      const std::string command = out.substr(at + 3, end - at - 3);
      const size_t semicolon = command.find(';');
      const std::string keys = command.substr(0, semicolon);
      if (commands == 0) {
        EXPECT_NE(keys.find("a=T"), std::string::npos);
        EXPECT_NE(keys.find("f=100"), std::string::npos);
        EXPECT_NE(keys.find("q=2"), std::string::npos);
      }
      EXPECT_FALSE(last);
      last = keys.find("m=0") != std::string::npos;
      EXPECT_LE(command.size() - semicolon - 1, 4096u);
      data += command.substr(semicolon + 1);
      ++commands;
      at = end;
    }
    EXPECT_TRUE(last);
    const std::string png = base64_decode(data);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
    ASSERT_EQ(static_cast<int>(image.width), c.width * c.scale);
    ASSERT_EQ(static_cast<int>(image.height), c.height * c.scale);
    const std::vector<int> want = expected_pixels(s, c.scale);
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += (grey[i] == 255) != (want[i] == 1);
    EXPECT_EQ(wrong, 0);
  }
}

#endif

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_EQ(base64_encode("foo"), "Zm9v");
  EXPECT_EQ(base64_encode(std::string("\xff\x00\x10", 3)), "/wAQ");
}

TEST(TerminalPictureFit, LargestSizeWithARowToSpareWithinTheGraphicsLimit) {
  struct Case {
    TerminalSize size;
    PictureFit want;
  } cases[] = {
      // Whole cells, all rows but the last: 29 rows of 13 = 377 hold 348 once, 57
      // rows of 13 = 741 hold 696, 52 rows of 13 = 676 do not; 99 rows of 14 = 1386
      // hold 3 x 348.
      {{130, 30, 780, 390}, {720, 348, 1}},
      {{250, 58, 1500, 754}, {1440, 696, 2}},
      {{240, 53, 1440, 696}, {720, 348, 1}},
      {{400, 100, 2880, 1420}, {2160, 1044, 3}},
      {{80, 24, 0, 0}, {720, 348, 1}},  // area unknown: as it is
      // Too small: made smaller to the width (xterm's 80 x 24 reports 484 x 316, its
      // border counted: whole cells of 6 x 13 hold 480 x 299) or to the height (a
      // row of 40 pixels kept free).
      {{80, 24, 484, 316}, {480, 232, 0}},
      {{80, 24, 480, 312}, {480, 232, 0}},
      {{10, 4, 720, 160}, {248, 120, 0}},
      // The graphics limit bounds enlarging and can make the picture smaller.
      {{260, 73, 1560, 960, 1000, 1000}, {720, 348, 1}},
      {{260, 73, 1560, 960, 2000, 2000}, {1440, 696, 2}},
      {{80, 24, 0, 0, 600, 600}, {600, 290, 0}},
      // A hostile size is bounded: no more than 4096 x 4096.
      {{65535, 65535, 65535, 65535, 65535, 65535}, {3600, 1740, 5}},
      {{1, 1, 1, 1}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.pixel_width) + "x" + std::to_string(c.size.pixel_height));
    EXPECT_EQ(terminal_picture_fit(720, 348, c.size), c.want);
  }
  const TerminalSize bounded = bounded_terminal_size({-5, 70000, 70000, -1, 5000, 100});
  EXPECT_EQ(bounded.columns, 1);
  EXPECT_EQ(bounded.rows, kLargestTerminalCells);
  EXPECT_EQ(bounded.pixel_width, kLargestTerminalPixels);
  EXPECT_EQ(bounded.pixel_height, 0);
  EXPECT_EQ(bounded.graphics_width, kLargestTerminalPixels);
  EXPECT_EQ(bounded.graphics_height, 100);
}

// A surface drawn from text rows, top row first ('#' set).
BitSurface surface_of(std::initializer_list<const char*> rows) {
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(std::string(*rows.begin()).size());
  BitSurface s(width, height);
  int y = height - 1;
  for (const char* row : rows) {
    for (int x = 0; row[x]; ++x)
      if (row[x] == '#') s.write(Colour::foreground, PixelMode::replace, x, y);
    --y;
  }
  return s;
}

TEST(AveragedGreyLevels, TheCoveredShareOfEachPixelInLight) {
  // 4 x 2 pixels down to 2 x 1: a pixel of four set, one of a quarter, of none.
  EXPECT_EQ(averaged_grey_levels(surface_of({"##..", "##.."}), 2, 1),
            (std::vector<unsigned char>{15, 0}));
  // A quarter of the light is 15 x 0.25^(1 / 2.2) = 8.1 on the display's scale.
  EXPECT_EQ(averaged_grey_levels(surface_of({"#...", "...."}), 2, 1),
            (std::vector<unsigned char>{8, 0}));
  // Shares split across pixel edges: 3 pixels to 2, the middle one half in each.
  EXPECT_EQ(averaged_grey_levels(surface_of({".#."}), 2, 1), (std::vector<unsigned char>{9, 9}));
  // One-pixel lines at 2/3 of the size stay bright enough to see (at least 9 of 15,
  // where one falls half in each of two pixels), every row of them, wherever they lie.
  BitSurface lines(720, 348);
  for (int x = 5; x < 720; x += 10)
    for (int y = 0; y < 348; ++y) lines.write(Colour::foreground, PixelMode::replace, x, y);
  const std::vector<unsigned char> levels = averaged_grey_levels(lines, 484, 233);
  for (int x = 5; x < 720; x += 10) {
    const int near = x * 484 / 720;
    for (int y = 0; y < 233; ++y) {
      int brightest = 0;
      for (int n = std::max(near - 1, 0); n <= std::min(near + 1, 483); ++n)
        brightest = std::max<int>(brightest, levels[y * 484 + n]);
      ASSERT_GE(brightest, 9) << "line " << x << ", row " << y;
    }
  }
}

TEST(Sixel, APictureMadeSmallerDecodesToItsGreyLevels) {
  if (!sixel_functions()) GTEST_SKIP() << "libsixel is not installed";
  const BitSurface s = scattered(720, 348);
  std::string out;
  ASSERT_TRUE(encode_sixel(s, {484, 233, 0}, out));
  const Decoded d = decode_sixel(out);
  ASSERT_EQ(d.width, 484);
  ASSERT_GE(d.height, 233);
  const std::vector<unsigned char> levels = averaged_grey_levels(s, 484, 233);
  int wrong = 0;
  for (int y = 0; y < 233; ++y)
    for (int x = 0; x < 484; ++x)
      wrong += d.pixels[static_cast<size_t>(y) * 484 + x] != (levels[y * 484 + x] * 100 + 7) / 15;
  EXPECT_EQ(wrong, 0);
}

TEST(RenderText, BrailleDotsOnePixelEachWhenTheTerminalIsLargeEnough) {
  // Cells of 2 x 4 pixels: one braille character each.
  const BitSurface s = surface_of({"#..#",  //
                                   ".#..",  //
                                   "..#.",  //
                                   "#..#",  //
                                   "....",  //
                                   "....",  //
                                   "....",  //
                                   "...."});
  const auto rows = render_text(s, {}, 2, 4, {10, 10, 0, 0}).rows;
  ASSERT_EQ(rows.size(), 2u);
  // Left: dots 1 (0,0), 5 (1,1), 7 (0,3) = 0x01 | 0x10 | 0x40; right: 4 (1,0), 3 (0,2),
  // 8 (1,3) = 0x08 | 0x04 | 0x80.
  EXPECT_EQ(rows[0], "\u2851\u288c");
  EXPECT_EQ(rows[1], "  ");  // empty cells are blanks
}

TEST(RenderText, ShrinksToTheTerminalSettingADotForAnyPixel) {
  // 8 x 8 pixels on a terminal of 1 x 1 characters: each dot covers 4 x 2 pixels.
  const BitSurface s = surface_of({"........",  //
                                   "........",  //
                                   "........",  //
                                   "........",  //
                                   "........",  //
                                   "........",  //
                                   "........",  //
                                   ".......#"});
  const auto rows = render_text(s, {}, 2, 4, {1, 1, 0, 0}).rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "\u2880");  // only the bottom-right dot (8)
}

TEST(RenderText, TextStandsAsCharactersInPlaceOfItsPixels) {
  // A 12 x 8 surface of 2 x 4 cells: a box outline, and "ab" drawn in its second row
  // of cells (cells' lower-left corners at (2, 0) and (4, 0)), glyph pixels set.
  BitSurface s = surface_of({"############",  //
                             "#..........#",  //
                             "#..........#",  //
                             "#..........#",  //
                             "#.####.....#",  //
                             "#.####.....#",  //
                             "#..........#",  //
                             "############"});
  const std::vector<TextCell> text = {{2, 0, 'a'}, {4, 0, 'b'}};
  const TextPicture picture = render_text(s, text, 2, 4, {20, 20, 0, 0});
  ASSERT_EQ(picture.rows.size(), 2u);
  EXPECT_EQ(picture.rows[1], "\u28c7ab\u28c0\u28c0\u28f8");  // the glyphs' dots are gone
  EXPECT_EQ(picture.lost_characters, 0);
  // Text drawn later wins where runs meet (as in the picture: nothing counts as lost).
  const std::vector<TextCell> overlap = {{2, 0, 'a'}, {4, 0, 'b'}, {4, 0, 'c'}};
  const TextPicture over = render_text(s, overlap, 2, 4, {20, 20, 0, 0});
  EXPECT_EQ(over.rows[1], "\u28c7ac\u28c0\u28c0\u28f8");
  EXPECT_EQ(over.lost_characters, 0);
  // A terminal too narrow for the picture keeps the text whole while it fits.
  const TextPicture narrow = render_text(s, text, 2, 4, {2, 20, 0, 0});
  EXPECT_EQ(narrow.rows[1], "ab");
  EXPECT_EQ(narrow.cell_scale, 0);
  EXPECT_EQ(narrow.lost_characters, 0);
  // One column: the "b" is cut off.
  EXPECT_EQ(render_text(s, text, 2, 4, {1, 20, 0, 0}).lost_characters, 1);
}

TEST(RenderText, LinesOfTextKeepRowsOfTheirOwnWhenSqueezed) {
  // Three lines of text in cells of 2 x 4 pixels (four rows of them) on a terminal of
  // 2 rows: they would share them; each takes the next row while there is one.
  BitSurface s(4, 16);
  const std::vector<TextCell> text = {{0, 12, 'x'}, {0, 8, 'y'}, {0, 4, 'z'}};
  const TextPicture picture = render_text(s, text, 2, 4, {4, 2, 0, 0});
  ASSERT_EQ(picture.rows.size(), 2u);
  EXPECT_EQ(picture.rows[0].substr(0, 1), "x");
  // y is pushed to row 1; z, with no row left below, is written over it: lost.
  EXPECT_EQ(picture.rows[1].substr(0, 1), "z");
  EXPECT_EQ(picture.lost_characters, 1);
}

TEST(RenderText, EachCellTakesWholeBlocksOfCharactersWhereTheTerminalHasRoom) {
  // A 720 x 348 picture of 9 x 14 cells (80 x 25 of them) with a line of text whose
  // words start in cells 10 and 20 of row 3 from the bottom, and a box edge at cell 30.
  BitSurface s(720, 348);
  for (int y = 0; y < 348; ++y) s.write(Colour::foreground, PixelMode::replace, 270, y);
  std::vector<TextCell> text;
  const std::string words = "Scatter   chart";
  for (size_t i = 0; i < words.size(); ++i)
    text.push_back({static_cast<int>(90 + 9 * i), 42, static_cast<char32_t>(words[i])});
  struct Case {
    TerminalSize size;
    int scale, columns, rows;
  } cases[] = {
      {{80, 25}, 1, 80, 25},   {{159, 49}, 1, 80, 25},   {{160, 50}, 2, 160, 50},
      {{200, 60}, 2, 160, 50}, {{400, 100}, 3, 240, 75},  // no more dots than pixels down
      {{80, 24}, 0, 80, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
    const TextPicture p = render_text(s, text, 9, 14, c.size);
    EXPECT_EQ(p.cell_scale, c.scale);
    EXPECT_EQ(p.lost_characters, 0);
    ASSERT_EQ(static_cast<int>(p.rows.size()), c.rows);
    const int k = std::max(c.scale, 1);
    // Every word whole from its cell's first character; the line at its cell's.
    bool found = false;
    for (const std::string& row : p.rows) {
      const size_t at = row.find("Scatter");
      if (at == std::string::npos) continue;
      found = true;
      // Columns counted in characters: everything before "Scatter" is one byte each
      // (blanks) or three (braille).
      int column = 0;
      for (size_t b = 0; b < at; ++b) column += (static_cast<unsigned char>(row[b]) & 0xC0) != 0x80;
      EXPECT_EQ(column, 10 * k);
      EXPECT_NE(row.find("chart"), std::string::npos);
    }
    EXPECT_TRUE(found);
  }
}

TEST(LargerTerminalNotice, AsksForTheSizeInWholeWordsWithinTheWidth) {
  const std::vector<std::string> wide = larger_terminal_notice(80, 25, {200, 20});
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0],
            "The chart needs a terminal of at least 80 x 25 characters; this one is 200 x 20. "
            "Please make it larger.");
  for (int width : {60, 25, 12}) {
    const std::vector<std::string> lines = larger_terminal_notice(80, 25, {width, 20});
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), width);
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, "The chart needs a terminal of at least 80 x 25 characters; this one is " +
                          std::to_string(width) + " x 20. Please make it larger.");
  }
}

}  // namespace
