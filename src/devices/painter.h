// The painter every drawing routine puts its pixels through, and the small helpers
// they share: boxes cut to the display, line style patterns, the device's rows.
// A painter writes one colour in one mode onto the current device: straight into its
// rows when the device offers them (the fast path), else pixel by pixel through
// write_pixel, fill_span and fill_column (the plain path). Both give the same pixels;
// row_access_test.cpp draws random scenes both ways and compares them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "devices/bit_ops.h"
#include "devices/graphics.h"
#include "devices/painter_caches.h"

namespace raster {

using one_bit::apply_bits;
using one_bit::BitOp;
using one_bit::with_op;

constexpr uint16_t kSolid = 0xFFFF;

// The 16-bit pattern of a line style; styles outside 0..8 are solid.
inline uint16_t style_mask(LineStyle line_style) {
  const int style = static_cast<int>(line_style);
  return style >= 0 && style <= 8 ? FG_LINE_STYLE_MASKS[style] : kSolid;
}

// `b` with its corners in order (x1 <= x2, y1 <= y2).
inline Box normalized(const Box& b) {
  return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

// The part of `box` (in any corner order) inside the display; false when none.
inline bool cut_to_display(const Box& box, Box& out) {
  out = normalized(box).intersected(fg_graphics.displaybox);
  return !out.empty();
}

void gather_device_rows(DeviceRows& kept);

// The current device's rows indexed by y when it offers them all (see
// Device::row_bits), else null. Gathered on first use after the device or its
// display changes.
inline uint8_t* const* device_rows() {
  DeviceRows& kept = painter_caches().device_rows;
  if (!kept.known || !(kept.box == fg_graphics.displaybox)) gather_device_rows(kept);
  return kept.table;
}

// Puts pixels of one colour and mode on the current device, or doing one operation
// to rows that are not the device's (a stamp's scratch rows). Coordinates must lie
// inside the display (or the rows).
class Painter {
 public:
  Painter(Colour colour, PixelMode mode) : colour_(colour), mode_(mode), rows_(device_rows()) {
    if (rows_) op_ = one_bit::bit_op(colour, mode, fg_graphics.background, fg_graphics.foreground);
  }
  Painter(uint8_t* const* rows, BitOp op)
      : colour_(Colour::background),
        mode_(PixelMode::replace),
        rows_(rows),
        op_(op),
        device_rows_(false) {}
  ~Painter() {
    if (device_rows_ && rows_ && op_ != BitOp::none) fg_graphics.device->rows_changed();
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void pixel(int x, int y) {
    if (rows_)
      one_bit::apply_pixel(op_, rows_[y], x);
    else
      fg_graphics.device->write_pixel(colour_, mode_, x, y);
  }

  // Pixels x1..x2 (x1 <= x2) of row y.
  void span(int x1, int x2, int y) {
    if (rows_)
      one_bit::apply_span(op_, rows_[y], x1, x2);
    else
      fg_graphics.device->fill_span(colour_, mode_, x1, x2, y);
  }

  // Pixels y1..y2 (y1 <= y2) of column x.
  void column(int x, int y1, int y2) {
    if (rows_)
      one_bit::apply_column(op_, rows_, x, y1, y2);
    else
      fg_graphics.device->fill_column(colour_, mode_, x, y1, y2);
  }

  // The rows and what this painter does to their bits; null rows for a device that
  // draws pixel by pixel.
  uint8_t* const* rows() const { return rows_; }
  BitOp op() const { return op_; }

 private:
  Colour colour_;
  PixelMode mode_;
  uint8_t* const* rows_;
  BitOp op_ = BitOp::none;
  bool device_rows_ = true;
};

// The colour of a pixel inside the display, read from the rows when there are some.
inline Colour pixel_colour(uint8_t* const* rows, int x, int y) {
  if (!rows) return fg_graphics.device->read_pixel(x, y);
  return one_bit::bit_at(rows[y], x) ? fg_graphics.foreground : fg_graphics.background;
}

}  // namespace raster
