// Stamps: the pixels of a small shape (a marker) drawn once around an origin and kept,
// to be put down again at other places a row's bytes at a time. A shape whose pixels
// all lie inside the clip box is the same wherever it is, moved: the walks depend
// only on the differences between its points. Setting and clearing gather the union
// of the shape's lines, inverting their sum modulo 2, as drawing them one after
// another would leave them. row_access_test.cpp compares stamped markers with the
// same markers drawn pixel by pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/bit_ops.h"
#include "devices/graphics.h"

namespace raster {

using one_bit::BitOp;
class Painter;

class Stamp {
 public:
  static constexpr int kReach = 31;  // farthest a point may lie from the origin
  static constexpr int kOrigin = 32;

  Stamp();
  Stamp(const Stamp&) = delete;  // rows_ points into the stamp itself
  Stamp& operator=(const Stamp&) = delete;

  // The box of scratch rows around the origin; the shape is drawn into them through a
  // Painter(scratch(), op), moved by kOrigin - origin, between begin() and keep().
  static Box scratch_box() { return {0, 0, 63, 63}; }
  void begin();
  uint8_t* const* scratch() { return rows_; }
  void keep();

  // The kept pixels with the origin at x, y (the whole shape inside the rows), done
  // to the rows as `op`, each row's bits written a byte at a time.
  void put(BitOp op, uint8_t* const* rows, int x, int y) const;

  // The kept pixels of scratch row r (0 to 63), bit j the pixel of column j; rows
  // first_row() to last_row() hold some (none when first_row() > last_row()).
  uint64_t row_bits(int r) const { return bits_[r]; }
  int first_row() const { return y_lo_; }
  int last_row() const { return y_hi_; }

 private:
  template <BitOp Op>
  void put_as(uint8_t* const* rows, int x, int y) const;

  uint8_t bytes_[64][8] = {};
  uint8_t* rows_[64];
  uint64_t bits_[64] = {};
  int y_lo_ = 64, y_hi_ = -1, x_lo_ = 0, width_ = 0;  // rows and columns holding bits
};

// The op that gathers a shape's pixels for a stamp that is put down with `op`.
inline BitOp gathering(BitOp op) {
  return op == BitOp::invert ? BitOp::invert : BitOp::set;
}

// Most lines one marker is drawn with through a stamp.
constexpr size_t kStampLines = 8;

// A marker shape drawn with lines, and what it was drawn from: the lines relative to
// the first one's start, their patterns and the way they gathered.
struct LineStamp {
  struct Key {
    size_t count = 0;
    BitOp gather = BitOp::none;
    std::array<int, 5 * kStampLines> v{};
    bool operator==(const Key&) const = default;
  };
  Stamp stamp;
  Key kept;
};

// The last few marker shapes drawn with lines: a chart whose points each have a shade
// of their own draws its markers in turn, one shape after another.
struct LineStamps {
  static constexpr size_t kKept = 8;  // the markers of eight shades in a row (a power of two)
  LineStamp kept[kKept];
  size_t last = 0;  // the entry used last
};

// The last arc drawn through a stamp: its corners relative to the centre, whether it
// closes, and the way it gathered. `key` is the scratch the next arc's key is made in.
struct ArcStamp {
  struct Key {
    BitOp gather = BitOp::none;
    bool full = false;
    std::vector<int> corners;  // x, y of each corner, from the centre
    bool operator==(const Key&) const = default;
  };
  Stamp stamp;
  Key kept, key;
};

// The few lines (count <= kStampLines) of one marker, as fg_draw_lines draws them with
// `painter` (on rows, doing something), through the kept stamp of that shape.
// False (nothing drawn) when a line reaches outside the clip box `c` or too far from
// the first line's start for a stamp.
bool draw_lines_stamped(const Painter& painter, const StyledLine* lines, size_t count,
                        const Box& c);

// The pixels fg_draw_ellipse sets for `arc` on rows (its centre ignored), made into
// `stamp` with the centre at the origin, and the box its corners reach from the
// centre: the same pixels at every centre whose corners all lie inside the clip box.
// False when that cannot be known (a corner next to half a pixel, which the centre
// may round either way) or the arc is too big for a stamp.
bool ellipse_stamp(const EllipseArc& arc, Stamp& stamp, Box& reach);

}  // namespace raster
