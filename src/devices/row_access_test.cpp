// The generic routines draw straight into a device's rows when it offers them; the
// pixels must be exactly those drawn one call at a time. Random scenes are drawn on a
// device with rows and on the same device without them, and the surfaces compared
// byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "devices/fg_ram.h"
#include "devices/fg_ram_internal.h"
#include "devices/graphics.h"
#include "devices/stamp.h"

namespace {

// A one-bit surface drawn pixel by pixel (the generic fill_span), offering its rows
// only when asked to.
class BitDevice : public Device {
 public:
  BitDevice(int width, int height, bool rows, int* changes)
      : width_(width),
        row_bytes_((width + 7) / 8),
        rows_(rows),
        changes_(changes),
        bits_(static_cast<size_t>(row_bytes_) * height, 0) {}

  Colour read_pixel(int x, int y) override {
    return static_cast<Colour>((byte(x, y) >> (x & 7)) & 1);
  }
  void write_pixel(Colour colour, PixelMode mode, int x, int y) override {
    const auto bit = static_cast<uint8_t>(1u << (x & 7));
    if (mode == PixelMode::replace && colour == Colour::background)
      byte(x, y) &= static_cast<uint8_t>(~bit);
    else if (mode == PixelMode::replace && colour == Colour::foreground)
      byte(x, y) |= bit;
    else if (mode == PixelMode::invert && colour == Colour::foreground)
      byte(x, y) ^= bit;
  }
  uint8_t* row_bits(int y) override {
    return rows_ ? &bits_[static_cast<size_t>(y) * row_bytes_] : nullptr;
  }
  void rows_changed() override { ++*changes_; }

  const std::vector<uint8_t>& bits() const { return bits_; }

 private:
  uint8_t& byte(int x, int y) { return bits_[static_cast<size_t>(y) * row_bytes_ + (x >> 3)]; }

  int width_, row_bytes_;
  bool rows_;
  int* changes_;
  std::vector<uint8_t> bits_;
};

// A small generator of our own, so that every platform draws the same scenes.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  int below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
  }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }

 private:
  uint32_t state_;
};

// Lines, outlines, fills, arcs, text, flood fills and saved areas, partly off the
// display and its clip boxes, in every style, mode and colour (2 shows nowhere).
void draw_scene(uint32_t seed) {
  Random r(seed);
  const Box d = fg_graphics.displaybox;
  const int w = d.x2 + 1, h = d.y2 + 1;
  auto x = [&] { return r.between(-w / 4, w + w / 4); };
  auto y = [&] { return r.between(-h / 4, h + h / 4); };
  auto colour = [&] { return static_cast<Colour>(r.below(8) == 0 ? 2 : r.below(3) == 0 ? 0 : 1); };
  auto mode = [&] { return r.below(3) == 0 ? PixelMode::invert : PixelMode::replace; };
  auto style = [&] { return static_cast<LineStyle>(r.between(-1, 9)); };
  auto clip = [&] { return r.below(3) == 0 ? d : Box{x(), y(), x(), y()}; };
  for (int i = 0; i < 400; ++i) {
    switch (r.below(12)) {
      case 0:
      case 1:
      case 2:
        fg_draw_line(colour(), mode(), style(), {x(), y(), x(), y()}, clip());
        break;
      case 3: {  // level and upright lines, the runs drawn whole
        const int a = x(), b = y();
        const Segment line = r.below(2) ? Segment{a, b, x(), b} : Segment{a, b, a, y()};
        fg_draw_line(colour(), mode(), r.below(2) ? LineStyle::solid : style(), line, clip());
        break;
      }
      case 4:
      case 5: {
        const int a = r.between(0, w - 1), b = r.between(0, h - 1);
        const Box box = {a, b, a + r.between(-20, 20), b + r.between(-20, 20)};
        fg_draw_box(colour(), mode(), style(), box, clip());
        break;
      }
      case 6:
        fg_fill_box(colour(), mode(), {x(), y(), x(), y()});
        break;
      case 7:
        fg_draw_ellipse(colour(), mode(),
                        {x(), y(), r.between(0, 30), r.between(0, 30), r.between(-3600, 3600),
                         r.between(-3600, 7200)},
                        clip());
        break;
      case 8:
        fg_draw_string(colour(), mode(), r.between(0, 3), x(), y(), "Rows?", clip());
        break;
      case 9:
      case 10:
        fg_flood_fill(r.between(-1, w), r.between(-1, h), colour(),
                      r.below(4) ? Colour::foreground : Colour::background);
        break;
      default: {
        SavedAreaHandle saved = fg_save({x(), y(), x(), y()});
        fg_fill_box(colour(), mode(), {x(), y(), x(), y()});
        fg_restore(std::move(saved));
        break;
      }
    }
  }
}

std::vector<uint8_t> scene_on_bit_device(int width, int height, bool rows, uint32_t seed,
                                         int* changes) {
  auto device = std::make_unique<BitDevice>(width, height, rows, changes);
  BitDevice* raw = device.get();
  fg_install(std::move(device), {0, 0, width - 1, height - 1}, {0, 0, 8, 13}, Colour::background,
             Colour::foreground, 1);
  draw_scene(seed);
  std::vector<uint8_t> bits = raw->bits();
  fg_shutdown();
  return bits;
}

TEST(RowAccess, SameBitsAsDrawingPixelByPixel) {
  // Widths that end inside a byte and on a byte edge.
  const struct { int width, height; } sizes[] = {{101, 57}, {64, 40}, {9, 300}};
  for (const auto& size : sizes) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      int direct_changes = 0, pixel_changes = 0;
      const auto direct = scene_on_bit_device(size.width, size.height, true, seed, &direct_changes);
      const auto by_pixel =
          scene_on_bit_device(size.width, size.height, false, seed, &pixel_changes);
      ASSERT_EQ(direct, by_pixel) << size.width << "x" << size.height << " seed " << seed;
      // A device drawn through its rows hears of it (a window must repaint).
      EXPECT_GT(direct_changes, 0);
      EXPECT_EQ(pixel_changes, 0);
    }
  }
}

// Lines are drawn into rows a run at a time (a column of a steep line, a row of a
// flat one) with the pattern's set bits picked out; drawn pixel by pixel they must
// come out the same. Long and short lines in every direction, style, colour and mode,
// whole or clipped, on surfaces that end inside a byte and on a byte edge.
TEST(RowAccess, LinesMatchDrawingPixelByPixel) {
  for (const int width : {203, 64}) {
    const int height = 150;
    auto lines = [width, height](uint32_t seed) {
      Random r(seed);
      for (int i = 0; i < 3000; ++i) {
        const int span = r.below(4) == 0 ? 3 : r.below(2) ? 40 : 400;
        const int x1 = r.between(-20, width + 20), y1 = r.between(-20, height + 20);
        const Segment line{x1, y1, x1 + r.between(-span, span), y1 + r.between(-span, span)};
        const Box clip = r.below(2) ? fg_graphics.displaybox
                                    : Box{r.between(0, width), r.between(0, height),
                                          r.between(0, width), r.between(0, height)};
        const Colour colour = r.below(4) == 0 ? Colour::background : Colour::foreground;
        const PixelMode mode = r.below(4) == 0 ? PixelMode::invert : PixelMode::replace;
        fg_draw_line(colour, mode, static_cast<LineStyle>(r.between(0, 8)), line, clip);
      }
    };
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      std::vector<uint8_t> surfaces[2];
      for (const bool rows : {true, false}) {
        int changes = 0;
        auto device = std::make_unique<BitDevice>(width, height, rows, &changes);
        BitDevice* raw = device.get();
        fg_install(std::move(device), {0, 0, width - 1, height - 1}, {0, 0, 8, 13},
                   Colour::background, Colour::foreground, 1);
        lines(seed);
        surfaces[rows] = raw->bits();
        fg_shutdown();
      }
      ASSERT_EQ(surfaces[1], surfaces[0]) << width << " wide, seed " << seed;
    }
  }
}

// Many lines in one call are the lines drawn one call at a time. A long call gathers
// its steep lines apart and puts them in at the end, so the calls are drawn over a
// scattered picture (clearing and inverting must meet set pixels), in every mode and
// colour, as loose segments and as dense polylines like a long line graph's, with
// clip boxes and displays that end inside a byte, a group of eight rows and a word.
// A batch of lines drawn with one call (on rows: steep lines gathered by columns, the
// others walked into the rows) against the same lines drawn one by one, pixel by pixel
// on a device without rows. Besides lines scattered anywhere: polylines stepping a
// column or two at a time across the display (a long series), many short steep
// segments crowded into a few columns and long flat ones crowded into a few rows, the
// style changing from one segment to the next (a table drawn as lines, and exchanged).
TEST(RowAccess, LinesInOneCallMatchLinesOneByOne) {
  const struct { int width, height; } sizes[] = {{203, 150}, {720, 348}, {67, 77}, {130, 300}};
  for (const auto& size : sizes) {
    const int w = size.width, h = size.height;
    for (uint32_t seed = 1; seed <= 15; ++seed) {
      Random r(seed);
      std::vector<StyledLine> lines;
      const size_t count = seed % 4 == 1 ? static_cast<size_t>(r.between(1, 40)) : 600;
      auto any_style = [&r] { return static_cast<LineStyle>(r.between(-1, 9)); };
      if (seed % 5 == 0) {
        // A polyline stepping a column or two at a time across the display.
        int x = r.between(-20, 10), y = r.between(-20, h + 20);
        const auto style = any_style();
        for (size_t i = 0; i < count; ++i) {
          const int nx = x + r.between(0, 2), ny = r.between(-30, h + 30);
          lines.push_back({Segment{x, y, nx, ny}, style});
          x = nx;
          y = ny;
        }
      } else if (seed % 5 == 2 || seed % 5 == 4) {
        // Crowded: series of a few points each in one or two columns (seed % 5 == 2),
        // or in one or two rows, across the display.
        const bool steep = seed % 5 == 2;
        const int across = steep ? w : h, along = steep ? h : w;
        for (size_t i = 0; i < count; i += 9) {
          int a = r.between(-5, across + 5), b = r.between(-10, along + 10);
          for (size_t k = 0; k < 9 && i + k < count; ++k) {
            const int na = a + r.between(-1, 1), nb = r.between(-10, along + 10);
            const Segment line = steep ? Segment{a, b, na, nb} : Segment{b, a, nb, na};
            lines.push_back({line, any_style()});
            a = na;
            b = nb;
          }
        }
      } else {
        for (size_t i = 0; i < count; ++i) {
          const int x1 = r.between(-40, w + 40), y1 = r.between(-40, h + 40);
          const int span = r.below(3) == 0 ? 4 : 150;
          lines.push_back(
              {Segment{x1, y1, x1 + r.between(-span, span), y1 + r.between(-span, span)},
               any_style()});
        }
      }
      const Box clip = r.below(3) == 0 ? Box{0, 0, w - 1, h - 1}
                                       : Box{r.between(-10, w / 3), r.between(-10, h / 3),
                                             r.between(w / 2, w + 10), r.between(h / 2, h + 10)};
      const Colour colour = r.below(3) ? Colour::foreground : Colour::background;
      const PixelMode mode = r.below(3) ? PixelMode::replace : PixelMode::invert;
      std::vector<Box> background;
      for (int i = 0; i < 30; ++i) {
        const int x1 = r.between(0, w - 1), y1 = r.between(0, h - 1);
        background.push_back({x1, y1, x1 + r.between(0, 60), y1 + r.between(0, 60)});
      }
      std::vector<uint8_t> surfaces[2];
      for (const bool batch : {true, false}) {
        int changes = 0;
        auto device = std::make_unique<BitDevice>(w, h, batch && seed % 2 == 0, &changes);
        BitDevice* raw = device.get();
        fg_install(std::move(device), {0, 0, w - 1, h - 1}, {0, 0, 8, 13}, Colour::background,
                   Colour::foreground, 1);
        for (const Box& b : background) fg_fill_box(Colour::foreground, PixelMode::replace, b);
        if (batch) {
          fg_draw_lines(colour, mode, lines.data(), lines.size(), clip);
          // A second batch on the same display: nothing of the first is left over.
          fg_draw_lines(colour, mode, lines.data(), lines.size() / 2, clip);
        } else {
          for (const StyledLine& l : lines) fg_draw_line(colour, mode, l.line_style, l.line, clip);
          for (size_t i = 0; i < lines.size() / 2; ++i)
            fg_draw_line(colour, mode, lines[i].line_style, lines[i].line, clip);
        }
        surfaces[batch] = raw->bits();
        fg_shutdown();
      }
      ASSERT_EQ(surfaces[1], surfaces[0]) << w << "x" << h << " seed " << seed;
    }
  }
}

// Small shapes drawn again and again (markers: a few short lines in one call, small
// ellipses) are put down from a kept copy where they lie wholly inside the clip box;
// drawn plainly, pixel by pixel, they must come out the same: the same shape at many
// places, on and across the edges of the clip box and the display, in every mode and
// colour, the shapes changing now and then, several of them taking turns (more than
// are kept at once).
TEST(RowAccess, RepeatedSmallShapesMatchDrawingPixelByPixel) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::vector<uint8_t> surfaces[2];
    for (const bool rows : {true, false}) {
      Random r(seed);
      int changes = 0;
      auto device = std::make_unique<BitDevice>(203, 150, rows, &changes);
      BitDevice* raw = device.get();
      fg_install(std::move(device), {0, 0, 202, 149}, {0, 0, 8, 13}, Colour::background,
                 Colour::foreground, 1);
      for (int i = 0; i < 20; ++i) {
        const Box b{r.between(0, 202), r.between(0, 149), r.between(0, 202), r.between(0, 149)};
        fg_fill_box(Colour::foreground, PixelMode::replace, b);
      }
      std::vector<StyledLine> shapes[11];
      EllipseArc arc;
      for (int i = 0; i < 3000; ++i) {
        if (i % 300 == 0) {
          for (std::vector<StyledLine>& shape : shapes) {
            shape.clear();
            const int n = r.between(1, 8), reach = r.below(4) == 0 ? 40 : 6;
            for (int k = 0; k < n; ++k)
              shape.push_back({Segment{r.between(-reach, reach), r.between(-reach, reach),
                                       r.between(-reach, reach), r.between(-reach, reach)},
                               static_cast<LineStyle>(r.between(-1, 9))});
          }
          arc = {0,
                 0,
                 r.between(0, 35),
                 r.between(0, 35),
                 r.between(-900, 3600),
                 r.below(2) ? 3600 : r.between(-3600, 7200)};
        }
        const int x = r.between(-10, 212), y = r.between(-10, 159);
        const Box clip = r.below(3) == 0 ? Box{0, 0, 202, 149}
                                         : Box{r.between(0, 100), r.between(0, 70),
                                               r.between(100, 202), r.between(70, 149)};
        const Colour colour = r.below(4) == 0 ? Colour::background : Colour::foreground;
        const PixelMode mode = r.below(3) == 0 ? PixelMode::invert : PixelMode::replace;
        if (r.below(2)) {
          // Mostly a few shapes in turn, now and then any of them.
          std::vector<StyledLine> at = shapes[r.below(4) == 0 ? r.below(11) : i % 3];
          for (StyledLine& l : at)
            l.line = {l.line.x1 + x, l.line.y1 + y, l.line.x2 + x, l.line.y2 + y};
          fg_draw_lines(colour, mode, at.data(), at.size(), clip);
        } else {
          EllipseArc a = arc;
          a.x = x;
          a.y = y;
          fg_draw_ellipse(colour, mode, a, clip);
        }
      }
      surfaces[rows] = raw->bits();
      fg_shutdown();
    }
    ASSERT_EQ(surfaces[1], surfaces[0]) << "seed " << seed;
  }
}

// Neighbouring columns filled together a byte at a time must be the columns filled
// one by one: runs of any length, empty ones, runs past the display, every mode.
TEST(RowAccess, ColumnsMatchDrawingPixelByPixel) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    std::vector<uint8_t> surfaces[2];
    for (const bool rows : {true, false}) {
      Random r(seed);
      int changes = 0;
      auto device = std::make_unique<BitDevice>(203, 150, rows, &changes);
      BitDevice* raw = device.get();
      fg_install(std::move(device), {0, 0, 202, 149}, {0, 0, 8, 13}, Colour::background,
                 Colour::foreground, 1);
      for (int i = 0; i < 40; ++i) {
        const int count = r.between(1, 120), x0 = r.between(-30, 190);
        std::vector<int> low(count), high(count);
        for (int j = 0; j < count; ++j) {
          low[j] = r.between(-20, 160);
          high[j] = r.below(6) == 0 ? low[j] - 1 : low[j] + r.between(0, 100);
        }
        const Colour colour = r.below(3) ? Colour::foreground : Colour::background;
        const PixelMode mode = r.below(3) ? PixelMode::replace : PixelMode::invert;
        fg_fill_columns(colour, mode, x0, low.data(), high.data(), count);
      }
      surfaces[rows] = raw->bits();
      fg_shutdown();
    }
    ASSERT_EQ(surfaces[1], surfaces[0]) << "seed " << seed;
  }
}

TEST(RowAccess, RamDeviceMatchesDrawingPixelByPixel) {
  for (uint32_t seed = 100; seed < 104; ++seed) {
    int changes = 0;
    const auto by_pixel = scene_on_bit_device(MY_XMAX + 1, MY_YMAX + 1, false, seed, &changes);
    ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
    draw_scene(seed);
    std::vector<uint8_t> ram;
    for (int y = 0; y <= MY_YMAX; ++y)
      ram.insert(ram.end(), fg_ram_row(y), fg_ram_row(y) + FG_RAM_ROW_BYTES);
    fg_shutdown();
    ASSERT_EQ(ram, by_pixel) << "seed " << seed;
  }
}

// An ellipse's stamp, where it can be made, holds exactly the pixels fg_draw_ellipse
// sets around any centre whose corners lie inside the clip box: arcs of every size a
// stamp takes, full and partial, at random centres.
TEST(RowAccess, EllipseStampsAreTheEllipsesTheyStandFor) {
  Random r(3);
  int changes = 0;
  auto device = std::make_unique<BitDevice>(203, 150, true, &changes);
  BitDevice* raw = device.get();
  fg_install(std::move(device), {0, 0, 202, 149}, {0, 0, 8, 13}, Colour::background,
             Colour::foreground, 1);
  uint8_t* rows[150];
  for (int y = 0; y < 150; ++y) rows[y] = raw->row_bits(y);
  int made = 0;
  for (int i = 0; i < 400; ++i) {
    const EllipseArc arc{0,
                         0,
                         r.between(0, 31),
                         r.between(0, 31),
                         r.between(-900, 3600),
                         r.below(2) ? 3600 : r.between(-3600, 7200)};
    raster::Stamp stamp;
    Box reach;
    if (!raster::ellipse_stamp(arc, stamp, reach)) continue;
    ++made;
    const Box clip{r.between(0, 60), r.between(0, 40), r.between(140, 202), r.between(110, 149)};
    const int x = r.between(clip.x1 - reach.x1, clip.x2 - reach.x2);
    const int y = r.between(clip.y1 - reach.y1, clip.y2 - reach.y2);
    fg_fill_box(Colour::background, PixelMode::replace, fg_graphics.displaybox);
    EllipseArc at = arc;
    at.x = x;
    at.y = y;
    fg_draw_ellipse(Colour::foreground, PixelMode::replace, at, clip);
    const std::vector<uint8_t> drawn = raw->bits();
    fg_fill_box(Colour::background, PixelMode::replace, fg_graphics.displaybox);
    stamp.put(one_bit::BitOp::set, rows, x, y);
    ASSERT_EQ(raw->bits(), drawn) << "arc " << i;
  }
  EXPECT_GT(made, 200);  // most arcs make a stamp
  fg_shutdown();
}

}  // namespace
