#include "devices/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/bit_ops.h"
#include "devices/font.h"
#include "devices/utf8.h"
#include "platform/errors.h"
#include "platform/numeric.h"

namespace {
constexpr uint16_t kStyleMasks[9] = {0xFFFF, 0xFFC0, 0x8888, 0xE4E4, 0xF0F0,
                                     0xFF24, 0xCCCC, 0xAAAA, 0x8080};
}  // namespace

const uint16_t FG_LINE_STYLE_MASKS[9] = {kStyleMasks[0], kStyleMasks[1], kStyleMasks[2],
                                         kStyleMasks[3], kStyleMasks[4], kStyleMasks[5],
                                         kStyleMasks[6], kStyleMasks[7], kStyleMasks[8]};

Device* fg_device = nullptr;
Box fg_displaybox;
Box fg_charbox;
int fg_background = 0;
int fg_foreground = 0;
int fg_display = 0;

namespace {

std::unique_ptr<Device> installed_device;

inline Box normalized(const Box& b) {
  return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

// The part of `box` (in any corner order) inside the display; false when none.
inline bool cut_to_display(const Box& box, Box& out) {
  const Box b = normalized(box);
  const Box& d = fg_displaybox;
  out = {std::max(b.x1, d.x1), std::max(b.y1, d.y1), std::min(b.x2, d.x2), std::min(b.y2, d.y2)};
  return out.x1 <= out.x2 && out.y1 <= out.y2;
}

inline bool inside(const Box& b, int64_t x, int64_t y) {
  return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

uint16_t style_mask(int line_style) {
  return line_style >= 0 && line_style <= 8 ? FG_LINE_STYLE_MASKS[line_style] : 0xFFFF;
}

// The rows of the current device when it offers them all (see Device::row_bits),
// gathered on first use and forgotten when the device changes.
std::vector<uint8_t*> device_rows;
bool device_rows_known = false;
uint8_t* const* device_row_table = nullptr;
Box device_rows_box;  // the display the rows were gathered for

void forget_device_rows() {
  device_rows.clear();
  device_rows_known = false;
  device_row_table = nullptr;
}

void gather_device_rows();

// The current device's row table indexed by y, or null when it has none.
inline uint8_t* const* rows_of_device() {
  if (!device_rows_known || !(device_rows_box == fg_displaybox)) gather_device_rows();
  return device_row_table;
}

void gather_device_rows() {
  device_rows_known = true;
  device_rows.clear();
  const Box& d = fg_displaybox;
  device_rows_box = d;
  if (fg_device && d.x1 == 0 && d.y1 == 0 && d.x2 >= 0 && d.y2 >= 0) {
    device_rows.reserve(static_cast<size_t>(d.y2) + 1);
    for (int y = 0; y <= d.y2; ++y) {
      uint8_t* row = fg_device->row_bits(y);
      if (!row) {
        device_rows.clear();
        break;
      }
      device_rows.push_back(row);
    }
  }
  device_row_table = device_rows.empty() ? nullptr : device_rows.data();
}

using one_bit::apply_bits;
using one_bit::BitOp;

// Puts pixels of one colour and mode on the current device: straight into its rows
// when it offers them, else through its write_pixel, fill_span and fill_column. Both
// give the same pixels. Coordinates must lie inside the display.
class Painter {
 public:
  Painter(int colour, int mode) : colour_(colour), mode_(mode), rows_(rows_of_device()) {
    if (rows_) op_ = one_bit::bit_op(colour, mode, fg_background, fg_foreground);
  }
  // A painter of rows that are not the device's (a stamp's), doing `op` to them.
  Painter(uint8_t* const* rows, BitOp op)
      : colour_(0), mode_(0), rows_(rows), op_(op), device_rows_(false) {}
  ~Painter() {
    if (device_rows_ && rows_ && op_ != one_bit::BitOp::kNone) fg_device->rows_changed();
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void pixel(int x, int y) {
    if (rows_)
      one_bit::apply_pixel(op_, rows_[y], x);
    else
      fg_device->write_pixel(colour_, mode_, x, y);
  }

  // Pixels x1..x2 (x1 <= x2) of row y.
  void span(int x1, int x2, int y) {
    if (!rows_) {
      fg_device->fill_span(colour_, mode_, x1, x2, y);
      return;
    }
    one_bit::apply_span(op_, rows_[y], x1, x2);
  }

  // The device's rows and what this painter does to their bits; null rows for a
  // device that draws pixel by pixel.
  uint8_t* const* rows() const { return rows_; }
  BitOp op() const { return op_; }

  // Pixels y1..y2 (y1 <= y2) of column x.
  void column(int x, int y1, int y2) {
    if (!rows_) {
      fg_device->fill_column(colour_, mode_, x, y1, y2);
      return;
    }
    one_bit::apply_column(op_, rows_, x, y1, y2);
  }

 private:
  int colour_, mode_;
  uint8_t* const* rows_;
  one_bit::BitOp op_ = one_bit::BitOp::kNone;
  bool device_rows_ = true;
};

// The colour of a pixel inside the display, read from the rows when there are some.
int pixel_colour(uint8_t* const* rows, int x, int y) {
  if (!rows) return fg_device->read_pixel(x, y);
  return one_bit::bit_at(rows[y], x) ? fg_foreground : fg_background;
}

// Gathers the pixels of a solid line, in the order the line visits them, into runs of
// neighbours along a row (flat lines) or a column (steep lines) and paints each run
// whole: the same pixels, each written once, as one by one.
class RunWriter {
 public:
  RunWriter(Painter& painter, bool steep) : painter_(painter), steep_(steep) {}
  void add(int x, int y) {
    const int fixed = steep_ ? x : y, along = steep_ ? y : x;
    if (open_ && fixed == fixed_ && (along == last_ + 1 || along == last_ - 1)) {
      last_ = along;
      return;
    }
    flush();
    open_ = true;
    fixed_ = fixed;
    first_ = last_ = along;
  }
  void flush() {
    if (!open_) return;
    open_ = false;
    const int lo = std::min(first_, last_), hi = std::max(first_, last_);
    if (steep_) {
      painter_.column(fixed_, lo, hi);
    } else {
      painter_.span(lo, hi, fixed_);
    }
  }

 private:
  Painter& painter_;
  const bool steep_;
  bool open_ = false;
  int fixed_ = 0, first_ = 0, last_ = 0;
};

// A 16-bit line pattern turned on by n pixels: the top bit is again the next pixel's.
inline unsigned turn_pattern(unsigned pattern, int n) {
  const int r = n & 15;
  return r == 0 ? pattern : ((pattern << r) | (pattern >> (16 - r))) & 0xFFFFu;
}

// Where a line pattern draws within a group of 16 pixels, for each of its 16 turns:
// spot[r] lists, in order, the pixels j of a group that are drawn when the group's
// first pixel takes pattern bit 15 - r. Kept for the last pattern asked for (the
// segments of one series share theirs).
struct PatternSpots {
  unsigned pattern = 0x10000;  // none yet
  int count = 0;               // drawn pixels in a group, the same for every turn
  uint8_t spot[16][16] = {};
};

const PatternSpots& spots_of(unsigned pattern) {
  static PatternSpots last;
  if (last.pattern != pattern) {
    last.pattern = pattern;
    last.count = std::popcount(pattern & 0xFFFFu);
    for (int r = 0; r < 16; ++r) {
      int k = 0;
      for (int j = 0; j < 16; ++j)
        if ((pattern >> (15 - ((r + j) & 15))) & 1u) last.spot[r][k++] = static_cast<uint8_t>(j);
    }
  }
  return last;
}

// The first `left` pixels of a group of 16 in column byte/bit from row pointer p, drawn
// where `spot` (n entries) says.
template <BitOp Op>
inline void spot_pixels(uint8_t* const* rows, int y, int sy, int byte, unsigned bit,
                        const uint8_t* spot, int n, int left) {
  for (int k = 0; k < n && spot[k] < left; ++k) apply_bits<Op>(rows[y + spot[k] * sy][byte], bit);
}

// One whole group of 16 pixels of a column in a pattern known when compiled, starting
// at its bit 15: the drawn pixels written one after another, with no loop or test.
template <BitOp Op, uint16_t Pattern, int Sy>
void pattern_group(uint8_t* const* at, int byte, unsigned bit) {
  [&]<int... J>(std::integer_sequence<int, J...>) {
    ((((Pattern >> (15 - J)) & 1u) ? apply_bits<Op>(at[J * Sy][byte], bit) : void()), ...);
  }
  (std::make_integer_sequence<int, 16>{});
}

using GroupWriter = void (*)(uint8_t* const*, int, unsigned);

template <BitOp Op, int Sy, size_t... S>
constexpr std::array<GroupWriter, 9> group_writers(std::index_sequence<S...>) {
  return {&pattern_group<Op, kStyleMasks[S], Sy>...};
}

// The group writer of a line style's pattern going up (sy = 1) or down; null for a
// pattern of no line style.
template <BitOp Op>
GroupWriter group_writer(unsigned pattern, int sy) {
  static constexpr auto up = group_writers<Op, 1>(std::make_index_sequence<9>{});
  static constexpr auto down = group_writers<Op, -1>(std::make_index_sequence<9>{});
  for (size_t s = 0; s < 9; ++s)
    if (kStyleMasks[s] == pattern) return sy > 0 ? up[s] : down[s];
  return nullptr;
}

// Pixels y, y + sy, ... (count of them) of column x, the first taking pattern bit
// 15 - turn: up to the next group start and after the last whole group as `spots`
// says, whole groups by the pattern's own writer when it has one.
template <BitOp Op>
void pattern_column(uint8_t* const* rows, int x, int y, int sy, int count,
                    const PatternSpots& spots, int turn, GroupWriter whole_group) {
  const int byte = x >> 3;
  const unsigned bit = 1u << (x & 7);
  const int n = spots.count;
  int left = count;
  if (turn != 0) {
    const int head = std::min(16 - turn, left);
    spot_pixels<Op>(rows, y, sy, byte, bit, spots.spot[turn], n, head);
    y += head * sy;
    left -= head;
  }
  for (; left >= 16; left -= 16, y += 16 * sy) {
    if (whole_group)
      whole_group(rows + y, byte, bit);
    else
      spot_pixels<Op>(rows, y, sy, byte, bit, spots.spot[0], n, 16);
  }
  spot_pixels<Op>(rows, y, sy, byte, bit, spots.spot[0], n, left);
}

// Pixels x, x + sx, ... (count of them) of row y in the pattern, the bits of each byte
// gathered and written at once.
template <BitOp Op>
void pattern_row(uint8_t* row, int x, int sx, int count, unsigned pattern) {
  int byte = x >> 3;
  unsigned gathered = 0;
  for (int j = 0; j < count; ++j, x += sx) {
    if ((x >> 3) != byte) {
      if (gathered) apply_bits<Op>(row[byte], gathered);
      gathered = 0;
      byte = x >> 3;
    }
    if ((pattern << (j & 15)) & 0x8000u) gathered |= 1u << (x & 7);
  }
  if (gathered) apply_bits<Op>(row[byte], gathered);
}

// The walk of raster_line below, straight into a device's rows, a run at a time: a
// steep line steps y at every pixel and x now and then, so its pixels come in runs
// down a column, and a flat line's in runs along a row. The length of each run is
// worked out from the walk's error term instead of stepping through it; the runs are
// the walk's pixels exactly, in its order, with the pattern bits they take there.
// The bits of a byte spread to bit 0 of the bytes of a word: bit i to byte i.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v)
    for (int i = 0; i < 8; ++i)
      if ((v >> i) & 1u) t[v] |= uint64_t{1} << (8 * i);
  return t;
}();

// Eight words as an 8 x 8 matrix of bytes (word k, byte i), transposed in place.
inline void transpose_bytes(uint64_t w[8]) {
  constexpr uint64_t k1 = 0x00FF00FF00FF00FFull, k2 = 0x0000FFFF0000FFFFull,
                     k4 = 0x00000000FFFFFFFFull;
  for (int k = 0; k < 8; k += 2) {
    const uint64_t a = w[k], b = w[k + 1];
    w[k] = (a & k1) | ((b & k1) << 8);
    w[k + 1] = ((a >> 8) & k1) | (b & ~k1);
  }
  for (int k = 0; k < 8; k += 4)
    for (int m = k; m < k + 2; ++m) {
      const uint64_t a = w[m], b = w[m + 2];
      w[m] = (a & k2) | ((b & k2) << 16);
      w[m + 2] = ((a >> 16) & k2) | (b & ~k2);
    }
  for (int m = 0; m < 4; ++m) {
    const uint64_t a = w[m], b = w[m + 4];
    w[m] = (a & k4) | ((b & k4) << 32);
    w[m + 4] = ((a >> 32) & k4) | (b & ~k4);
  }
}

// The steep lines of a batch in one colour and mode, gathered in tiles of eight rows
// by eight columns (one word each: byte i is the tile's row i) and put into the
// device's rows once at the end. A steep line's pixels fall in runs down a column,
// which touch one byte per row of the rows but one word per eight rows here. Setting
// and clearing pixels gives the same picture whatever order they come in, and so
// does inverting them (each pixel ends inverted as often as it was hit), so gathering
// the lines first changes no pixel: set and clear gather the union of their pixels,
// invert their sum modulo 2.
class TileCanvas {
 public:
  // Ready for lines inside `clip` (a box inside the display).
  void start(const Box& clip) {
    clip_ = clip;
    b0_ = clip.x1 >> 3;
    g0_ = clip.y1 >> 3;
    // Whole groups of eight tiles along a row of tiles, so that the tiles of eight
    // neighbouring bytes of a row can be taken together.
    stride_ = ((clip.x2 >> 3) - b0_ + 8) & ~7;
    const size_t size =
        static_cast<size_t>(stride_) * static_cast<size_t>((clip.y2 >> 3) - g0_ + 1);
    if (tiles_.size() < size) tiles_.resize(size);
  }

  // The pixels of the steep line l (|dy| > |dx|, both ends inside the clip box) as
  // walk_rows draws them, pattern starting at bit 15. The runs are the walk's; a
  // pixel's pattern bit depends only on its distance from the first end, so along
  // the column it repeats every 16 rows whichever run it is in.
  template <bool Invert>
  void steep_line(const Box& l, uint16_t pattern) {
    int x = l.x1, y = l.y1;
    const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
    const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
    int err = dx + dy;
    int remaining = -dy + 1;
    uint64_t even, odd;  // a tile column's bits in groups of even and odd number
    if (pattern == 0xFFFF) {
      even = odd = kSpreadBits[0xFF];
    } else {
      // Row r takes pattern bit 15 - (r - y) going down and 15 - (y - r) going up.
      set_pattern(pattern);
      const unsigned drawn = sy > 0 ? rotr16(down_, (-y) & 15) : rotl16(up_, y & 15);
      even = kSpreadBits[drawn & 0xFF];
      odd = kSpreadBits[drawn >> 8];
    }
    const int lay_y = sy > 0 ? y : l.y2;  // the top end
    if (dx == 0) {
      lay<Invert>(x, lay_y, lay_y + remaining - 1, even, odd);
      return;
    }
    if (dx == 1) {
      // Two runs: the walk's first (|dy| + 1) / 2 pixels in the first column.
      const int first = remaining / 2, second = remaining - first;
      if (sy > 0) {
        lay<Invert>(x, y, y + first - 1, even, odd);
        lay<Invert>(x + sx, y + first, l.y2, even, odd);
      } else {
        lay<Invert>(x, y - first + 1, y, even, odd);
        lay<Invert>(x + sx, l.y2, l.y2 + second - 1, even, odd);
      }
      return;
    }
    while (remaining > 0) {
      int run;
      // The run goes on while 2 err < dy; err grows by dx with every pixel.
      const int need = dy - 2 * err;
      if (dx == 0)
        run = remaining;
      else
        run = std::min(need <= 0 ? 1 : (need + 2 * dx - 1) / (2 * dx) + 1, remaining);
      const int lo = sy > 0 ? y : y - run + 1;
      lay<Invert>(x, lo, lo + run - 1, even, odd);
      y += run * sy;
      err += (run - 1) * dx;
      remaining -= run;
      if (remaining > 0) {
        err += dy + dx;
        x += sx;
      }
    }
  }

  // Applies the gathered pixels to the rows, 64 columns of eight rows at a time, and
  // clears the tiles for the next batch.
  template <BitOp Op>
  void put_into(uint8_t* const* rows) {
    const int last_byte = clip_.x2 >> 3;
    for (int g = g0_; g <= clip_.y2 >> 3; ++g) {
      uint64_t* line = &tiles_[static_cast<size_t>(g - g0_) * stride_];
      for (int chunk = 0; chunk < stride_; chunk += 8) {
        uint64_t w[8], any = 0;
        for (int k = 0; k < 8; ++k) any |= line[chunk + k];
        if (any == 0) continue;
        for (int k = 0; k < 8; ++k) {
          w[k] = line[chunk + k];
          line[chunk + k] = 0;
        }
        transpose_bytes(w);
        const int byte = b0_ + chunk;
        const int bytes = std::min(8, last_byte - byte + 1);
        for (int i = 0; i < 8; ++i) {
          if (w[i] == 0) continue;
          uint8_t* at = rows[8 * g + i] + byte;
          if (bytes == 8) {
            uint64_t v;
            std::memcpy(&v, at, 8);
            if constexpr (Op == BitOp::kClear) v &= ~w[i];
            if constexpr (Op == BitOp::kSet) v |= w[i];
            if constexpr (Op == BitOp::kInvert) v ^= w[i];
            std::memcpy(at, &v, 8);
          } else {
            for (int k = 0; k < bytes; ++k)
              apply_bits<Op>(at[k], static_cast<unsigned>((w[i] >> (8 * k)) & 0xFF));
          }
        }
      }
    }
  }

 private:
  // Rows lo..hi of column x take the column's bits: `even` in groups of eight rows of
  // even number, `odd` in the others.
  template <bool Invert>
  void lay(int x, int lo, int hi, uint64_t even, uint64_t odd) {
    const int first = lo >> 3, last = hi >> 3, shift = x & 7;
    even <<= shift;
    odd <<= shift;
    uint64_t* tile = &tiles_[static_cast<size_t>(first - g0_) * stride_ + ((x >> 3) - b0_)];
    const uint64_t head = ~uint64_t{0} << (8 * (lo & 7));
    const uint64_t tail = ~uint64_t{0} >> (8 * (7 - (hi & 7)));
    const ptrdiff_t stride = stride_;
    auto put = [](uint64_t* t, uint64_t bits) {
      if constexpr (Invert)
        *t ^= bits;
      else
        *t |= bits;
    };
    auto of = [&](int g) { return (g & 1) ? odd : even; };
    if (first == last) {
      put(tile, of(first) & head & tail);
      return;
    }
    put(tile, of(first) & head);
    tile += stride;
    int g = first + 1;
    if (g < last && (g & 1)) {
      put(tile, odd);
      tile += stride;
      ++g;
    }
    for (; g + 1 < last; g += 2, tile += 2 * stride) {
      put(tile, even);
      put(tile + stride, odd);
    }
    if (g < last) {
      put(tile, even);
      tile += stride;
    }
    put(tile, of(last) & tail);
  }

  static unsigned rotr16(unsigned v, int n) { return ((v >> n) | (v << (16 - n))) & 0xFFFFu; }
  static unsigned rotl16(unsigned v, int n) { return ((v << n) | (v >> (16 - n))) & 0xFFFFu; }

  // Bit j of down_ is pattern bit 15 - j, bit j of up_ pattern bit 15 - (-j mod 16):
  // the pattern laid along 16 rows of a column going down and going up.
  void set_pattern(uint16_t pattern) {
    if (pattern == pattern_) return;
    pattern_ = pattern;
    down_ = up_ = 0;
    for (int j = 0; j < 16; ++j) {
      if ((pattern >> (15 - j)) & 1u) down_ |= 1u << j;
      if ((pattern >> (15 - ((16 - j) & 15))) & 1u) up_ |= 1u << j;
    }
  }

  std::vector<uint64_t> tiles_;  // all clear between batches
  Box clip_;
  int b0_ = 0, g0_ = 0, stride_ = 0;
  uint32_t pattern_ = 0x10000;  // none yet
  unsigned down_ = 0, up_ = 0;
};

template <BitOp Op>
void walk_rows(Painter& painter, uint8_t* const* rows, uint16_t pattern, const Box& l,
               bool skip_first) {
  int x = l.x1, y = l.y1;
  const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
  const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
  int err = dx + dy;
  const bool steep = -dy > dx;
  int remaining = steep ? -dy + 1 : dx + 1;  // pixels still to come, this one included
  if (skip_first) {
    if (remaining == 1) return;
    const int e2 = 2 * err;
    if (steep) {
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      err += dx;
      y += sy;
    } else {
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
      err += dy;
      x += sx;
    }
    --remaining;
  }
  const bool solid = pattern == 0xFFFF;
  const PatternSpots* spots = steep && !solid ? &spots_of(pattern) : nullptr;
  const GroupWriter whole_group = spots ? group_writer<Op>(pattern, sy) : nullptr;
  int turn = 0;  // the next pixel takes pattern bit 15 - turn
  while (remaining > 0) {
    int run;
    if (steep) {
      // The run goes on while 2 err < dy; err grows by dx with every pixel.
      const int need = dy - 2 * err;
      if (dx == 0)
        run = remaining;
      else
        run = std::min(need <= 0 ? 1 : (need + 2 * dx - 1) / (2 * dx) + 1, remaining);
      if (solid)
        painter.column(x, sy > 0 ? y : y - run + 1, sy > 0 ? y + run - 1 : y);
      else
        pattern_column<Op>(rows, x, y, sy, run, *spots, turn, whole_group);
      y += run * sy;
      err += (run - 1) * dx;
      remaining -= run;
      if (remaining > 0) {
        err += dy + dx;
        x += sx;
      }
    } else {
      // The run goes on while 2 err > dx; err falls by -dy with every pixel.
      const int need = 2 * err - dx;
      if (dy == 0)
        run = remaining;
      else
        run = std::min(need <= 0 ? 1 : (need - 2 * dy - 1) / (-2 * dy) + 1, remaining);
      if (solid)
        painter.span(sx > 0 ? x : x - run + 1, sx > 0 ? x + run - 1 : x, y);
      else
        pattern_row<Op>(rows[y], x, sx, run, turn_pattern(pattern, turn));
      x += run * sx;
      err += (run - 1) * dy;
      remaining -= run;
      if (remaining > 0) {
        err += dx + dy;
        y += sy;
      }
    }
    turn = (turn + run) & 15;
  }
}

// Bresenham walk from (x1, y1) to (x2, y2), both inside the display, in a 16-bit
// pattern starting at bit 15. With skip_first the first pixel is stepped over (it
// belongs to the previous piece of a polyline) and takes no pattern bit. A device
// with rows is drawn through walk_rows; the walk below, pixel by pixel, is the plain
// form it must match.
void raster_line(Painter& painter, uint16_t pattern, const Box& l, bool skip_first) {
  // Solid level and upright lines are runs: the walk below would visit the same
  // pixels one by one.
  if (pattern == 0xFFFF && (l.y1 == l.y2 || l.x1 == l.x2)) {
    const bool level = l.y1 == l.y2;
    int a = level ? l.x1 : l.y1, b = level ? l.x2 : l.y2;
    if (skip_first) {
      if (a == b) return;
      a += a < b ? 1 : -1;
    }
    if (level)
      painter.span(std::min(a, b), std::max(a, b), l.y1);
    else
      painter.column(l.x1, std::min(a, b), std::max(a, b));
    return;
  }
  if (uint8_t* const* rows = painter.rows()) {
    switch (painter.op()) {
      case BitOp::kClear:
        walk_rows<BitOp::kClear>(painter, rows, pattern, l, skip_first);
        break;
      case BitOp::kSet:
        walk_rows<BitOp::kSet>(painter, rows, pattern, l, skip_first);
        break;
      case BitOp::kInvert:
        walk_rows<BitOp::kInvert>(painter, rows, pattern, l, skip_first);
        break;
      case BitOp::kNone:
        break;
    }
    return;
  }
  int x = l.x1, y = l.y1;
  const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
  const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
  int err = dx + dy;
  int bit = 15;
  bool first = true;
  RunWriter runs{painter, -dy > dx};
  for (;;) {
    if (!(first && skip_first)) {
      // Styled lines break into runs too short to repay gathering them.
      if (pattern == 0xFFFF) {
        runs.add(x, y);
      } else if ((pattern >> bit) & 1) {
        painter.pixel(x, y);
      }
      bit = bit == 0 ? 15 : bit - 1;
    }
    first = false;
    if (x == l.x2 && y == l.y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  runs.flush();
}

// The pixels of a small shape (a marker) drawn once around an origin and kept, to be
// put down again at other places. A shape whose pixels all lie inside the clip box is
// the same wherever it is, moved: the walks depend only on the differences between
// its points. Setting and clearing gather the union of the shape's lines, inverting
// their sum modulo 2, as drawing them one after another would leave them.
class Stamp {
 public:
  static constexpr int kReach = 31;  // farthest a point may lie from the origin
  static constexpr int kOrigin = 32;

  Stamp() {
    for (int r = 0; r < 64; ++r) rows_[r] = bytes_[r];
  }

  // The box of scratch rows around the origin and a painter of them that gathers as
  // `op` does; the shape is drawn through it, moved by kOrigin - origin, then kept.
  static Box scratch_box() { return {0, 0, 63, 63}; }
  void begin() { std::memset(bytes_, 0, sizeof bytes_); }
  uint8_t* const* scratch() { return rows_; }
  void keep() {
    y_lo_ = 64;
    y_hi_ = -1;
    uint64_t any = 0;
    for (int r = 0; r < 64; ++r) {
      std::memcpy(&bits_[r], bytes_[r], 8);
      if (bits_[r]) {
        y_lo_ = std::min(y_lo_, r);
        y_hi_ = r;
        any |= bits_[r];
      }
    }
    x_lo_ = any ? std::countr_zero(any) : 0;
    width_ = any ? 64 - std::countl_zero(any) - x_lo_ : 0;
  }

  // The kept pixels with the origin at x, y, each row's bits written a byte at a time.
  template <BitOp Op>
  void put(uint8_t* const* rows, int x, int y) const {
    const int left = x - kOrigin + x_lo_;  // the column of bit x_lo_, inside the display
    const int byte = left >> 3, shift = left & 7;
    const int bytes = (shift + width_ + 7) >> 3;  // the bytes a row's bits fall in
    for (int r = y_lo_; r <= y_hi_; ++r) {
      const uint64_t m = bits_[r] >> x_lo_;
      if (m == 0) continue;
      uint8_t* row = rows[y - kOrigin + r] + byte;
      const uint64_t low = m << shift;
      for (int i = 0; i < std::min(bytes, 8); ++i)
        if (const auto b = static_cast<unsigned>((low >> (8 * i)) & 0xFF))
          apply_bits<Op>(row[i], b);
      if (bytes > 8) {
        if (const auto b = static_cast<unsigned>(m >> (64 - shift))) apply_bits<Op>(row[8], b);
      }
    }
  }

 private:
  uint8_t bytes_[64][8] = {};
  uint8_t* rows_[64];
  uint64_t bits_[64] = {};
  int y_lo_ = 64, y_hi_ = -1, x_lo_ = 0, width_ = 0;  // rows and columns holding bits
};

// The op that gathers a shape's pixels for a stamp that is put down with `op`.
inline BitOp gathering(BitOp op) {
  return op == BitOp::kInvert ? BitOp::kInvert : BitOp::kSet;
}

void put_stamp(const Stamp& stamp, BitOp op, uint8_t* const* rows, int x, int y) {
  switch (op) {
    case BitOp::kClear:
      stamp.put<BitOp::kClear>(rows, x, y);
      break;
    case BitOp::kSet:
      stamp.put<BitOp::kSet>(rows, x, y);
      break;
    case BitOp::kInvert:
      stamp.put<BitOp::kInvert>(rows, x, y);
      break;
    case BitOp::kNone:
      break;
  }
}

// The few lines of one marker, as fg_draw_lines draws them, through a stamp of the
// last such shape: the lines relative to the first one's start, their patterns and
// the way they gather make its key. False (nothing drawn) when a line reaches outside
// the clip box or too far from the start for a stamp.
constexpr size_t kStampLines = 8;

bool draw_lines_stamped(const Painter& painter, const StyledLine* lines, size_t count,
                        const Box& c) {
  struct Key {
    size_t count = 0;
    BitOp gather = BitOp::kNone;
    std::array<int, 5 * kStampLines> v{};
    bool operator==(const Key&) const = default;
  };
  static Stamp stamp;
  static Key kept;
  const int ox = lines[0].line.x1, oy = lines[0].line.y1;
  Key key;
  key.count = count;
  key.gather = gathering(painter.op());
  for (size_t i = 0; i < count; ++i) {
    const Box& l = lines[i].line;
    if (!inside(c, l.x1, l.y1) || !inside(c, l.x2, l.y2)) return false;
    const int64_t d[4] = {int64_t{l.x1} - ox, int64_t{l.y1} - oy, int64_t{l.x2} - ox,
                          int64_t{l.y2} - oy};
    for (int j = 0; j < 4; ++j) {
      if (d[j] < -Stamp::kReach || d[j] > Stamp::kReach) return false;
      key.v[5 * i + static_cast<size_t>(j)] = static_cast<int>(d[j]);
    }
    key.v[5 * i + 4] = style_mask(lines[i].line_style);
  }
  if (!(key == kept)) {
    stamp.begin();
    {
      Painter scratch(stamp.scratch(), key.gather);
      for (size_t i = 0; i < count; ++i) {
        const int* d = &key.v[5 * i];
        const Box moved = {d[0] + Stamp::kOrigin, d[1] + Stamp::kOrigin, d[2] + Stamp::kOrigin,
                           d[3] + Stamp::kOrigin};
        raster_line(scratch, static_cast<uint16_t>(d[4]), moved, false);
      }
    }
    stamp.keep();
    kept = key;
  }
  put_stamp(stamp, painter.op(), painter.rows(), ox, oy);
  return true;
}

// The text cells of devices that keep them (see Device::text_cells).
bool cell_centre_in(const TextCell& t, const Box& b) {
  const int cx = t.x + (fg_charbox.x2 - fg_charbox.x1 + 1) / 2;
  const int cy = t.y + (fg_charbox.y2 - fg_charbox.y1 + 1) / 2;
  return cx >= b.x1 && cx <= b.x2 && cy >= b.y1 && cy <= b.y2;
}

void drop_text_cells(std::vector<TextCell>& cells, const Box& b) {
  std::erase_if(cells, [&](const TextCell& t) { return cell_centre_in(t, b); });
}

}  // namespace

void Device::fill_span(int colour, int mode, int x1, int x2, int y) {
  for (int x = x1; x <= x2; ++x) write_pixel(colour, mode, x, y);
}

void Device::fill_column(int colour, int mode, int x, int y1, int y2) {
  for (int y = y1; y <= y2; ++y) write_pixel(colour, mode, x, y);
}

void fg_install(std::unique_ptr<Device> device, Box display, Box charbox, int background,
                int foreground, int identification) {
  fg_shutdown();
  forget_device_rows();
  installed_device = std::move(device);
  fg_device = installed_device.get();
  fg_displaybox = display;
  fg_charbox = charbox;
  fg_background = background;
  fg_foreground = foreground;
  fg_display = fg_device ? identification : 0;
  set_display_shutdown(fg_shutdown);
}

void fg_shutdown() {
  // Detach first so that a failure inside the device's shut-down cannot come back here.
  std::unique_ptr<Device> device = std::move(installed_device);
  fg_device = nullptr;
  forget_device_rows();
  fg_display = 0;
  if (device) device->shutdown();
}

void fg_fill_box(int colour, int mode, const Box& box) {
  Box b;
  if (!fg_device || !cut_to_display(box, b)) return;
  if (auto* cells = fg_device->text_cells(); cells && mode == FG_MODE_REPLACE)
    drop_text_cells(*cells, b);
  Painter painter(colour, mode);
  // Narrow, tall boxes (thin bars) go column by column.
  if (b.x2 - b.x1 < b.y2 - b.y1 && b.x2 - b.x1 < 8) {
    for (int x = b.x1; x <= b.x2; ++x) painter.column(x, b.y1, b.y2);
    return;
  }
  for (int y = b.y1; y <= b.y2; ++y) painter.span(b.x1, b.x2, y);
}

namespace {

// fg_fill_columns on a device with rows, one byte of eight columns at a time: the
// rows where the byte's mask stays the same (between two ends of the columns' runs)
// get the mask at once. Each pixel is covered by its own column only, so this is
// the same as filling the columns one by one, for inverting too.
template <BitOp Op>
void fill_columns_by_byte(uint8_t* const* rows, int x_lo, int x_hi, const int* low, const int* high,
                          int x0) {
  const Box& d = fg_displaybox;
  for (int byte = x_lo >> 3; byte <= x_hi >> 3; ++byte) {
    int lo[8], hi[8], n = 0;
    unsigned bits[8];
    int ends[16], m = 0;
    for (int x = std::max(byte * 8, x_lo); x <= std::min(byte * 8 + 7, x_hi); ++x) {
      const int a = std::max(low[x - x0], d.y1), b = std::min(high[x - x0], d.y2);
      if (a > b) continue;
      lo[n] = a;
      hi[n] = b;
      bits[n++] = 1u << (x & 7);
      ends[m++] = a;
      ends[m++] = b + 1;
    }
    if (n == 0) continue;
    std::sort(ends, ends + m);
    m = static_cast<int>(std::unique(ends, ends + m) - ends);
    for (int k = 0; k + 1 < m; ++k) {
      unsigned mask = 0;
      for (int j = 0; j < n; ++j)
        if (lo[j] <= ends[k] && hi[j] >= ends[k]) mask |= bits[j];
      if (mask == 0) continue;
      for (int y = ends[k]; y < ends[k + 1]; ++y) apply_bits<Op>(rows[y][byte], mask);
    }
  }
}

}  // namespace

void fg_fill_columns(int colour, int mode, int x0, const int* low, const int* high, int count) {
  if (!fg_device || count <= 0) return;
  const Box& d = fg_displaybox;
  const int x_lo = std::max(x0, d.x1);
  const int x_hi = static_cast<int>(std::min<int64_t>(int64_t{x0} + count - 1, d.x2));
  if (x_lo > x_hi) return;
  Painter painter(colour, mode);
  if (uint8_t* const* rows = painter.rows()) {
    switch (painter.op()) {
      case BitOp::kClear:
        fill_columns_by_byte<BitOp::kClear>(rows, x_lo, x_hi, low, high, x0);
        break;
      case BitOp::kSet:
        fill_columns_by_byte<BitOp::kSet>(rows, x_lo, x_hi, low, high, x0);
        break;
      case BitOp::kInvert:
        fill_columns_by_byte<BitOp::kInvert>(rows, x_lo, x_hi, low, high, x0);
        break;
      case BitOp::kNone:
        break;
    }
    return;
  }
  for (int x = x_lo; x <= x_hi; ++x) {
    const int a = std::max(low[x - x0], d.y1), b = std::min(high[x - x0], d.y2);
    if (a <= b) painter.column(x, a, b);
  }
}

void fg_draw_box(int colour, int mode, int line_style, const Box& box, const Box& clip) {
  // Each pixel of the outline is drawn once, so that an inverted outline stays whole.
  const Box b = normalized(box);
  Box c;
  if (!fg_device || !cut_to_display(clip, c)) return;
  if (inside(c, b.x1, b.y1) && inside(c, b.x2, b.y2)) {
    // No edge needs clipping: the same lines as below, without clipping each.
    Painter painter(colour, mode);
    const uint16_t pattern = style_mask(line_style);
    raster_line(painter, pattern, {b.x1, b.y1, b.x2, b.y1}, false);
    if (b.y2 != b.y1) raster_line(painter, pattern, {b.x1, b.y2, b.x2, b.y2}, false);
    if (b.y2 - b.y1 >= 2) {
      raster_line(painter, pattern, {b.x1, b.y1 + 1, b.x1, b.y2 - 1}, false);
      if (b.x2 != b.x1) raster_line(painter, pattern, {b.x2, b.y1 + 1, b.x2, b.y2 - 1}, false);
    }
    return;
  }
  fg_draw_line(colour, mode, line_style, {b.x1, b.y1, b.x2, b.y1}, clip);
  if (b.y2 != b.y1) fg_draw_line(colour, mode, line_style, {b.x1, b.y2, b.x2, b.y2}, clip);
  if (b.y2 - b.y1 >= 2) {
    fg_draw_line(colour, mode, line_style, {b.x1, b.y1 + 1, b.x1, b.y2 - 1}, clip);
    if (b.x2 != b.x1)
      fg_draw_line(colour, mode, line_style, {b.x2, b.y1 + 1, b.x2, b.y2 - 1}, clip);
  }
}

namespace {

// Float to int64, truncated toward zero; NaN gives 0 and huge values saturate.
template <typename Real>
int64_t truncate_saturated(Real v) {
  if (!(v == v)) return 0;
  constexpr Real kLimit = static_cast<Real>(9.0e18);
  if (v >= kLimit) return static_cast<int64_t>(kLimit);
  if (v <= -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(v);
}

// Moves the outside ends of a segment that was not rejected onto the edges of `c`,
// first across x, then across y. Each crossing is worked out from that end's own
// position and the slope dy / dx in Real arithmetic, and the crossing coordinate as a
// whole is truncated toward zero. False when an end is still outside afterwards: the
// segment passes by the box.
template <typename Real>
bool clip_ends(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, const Box& c) {
  const bool vertical = x2 == x1;
  const bool horizontal = y2 == y1;
  // dx is 0 only for a vertical line, which never needs an x crossing; dy is not 0
  // whenever a y crossing is needed (a horizontal line outside in y was rejected).
  const Real slope = vertical ? Real(0) : static_cast<Real>(y2 - y1) / static_cast<Real>(x2 - x1);
  auto clip_end = [&](int64_t& x, int64_t& y) {
    const int64_t x0 = x, y0 = y;
    if (x < c.x1 || x > c.x2) {
      const int64_t edge = x < c.x1 ? c.x1 : c.x2;
      y = truncate_saturated<Real>(static_cast<Real>(y0) + slope * static_cast<Real>(edge - x0));
      x = edge;
    }
    if (y < c.y1 || y > c.y2) {
      if (horizontal) return false;
      const int64_t edge = y < c.y1 ? c.y1 : c.y2;
      x = vertical ? x0
                   : truncate_saturated<Real>(static_cast<Real>(x0) +
                                              static_cast<Real>(edge - y0) / slope);
      y = edge;
    }
    return inside(c, x, y);
  };
  return clip_end(x1, y1) && clip_end(x2, y2);
}

bool in_short_range(int64_t v) {
  return v >= -32768 && v <= 32767;
}

}  // namespace

bool clip_line(Box& line, const Box& clip_box) {
  const Box c = normalized(clip_box);
  // Both ends inside: nothing to move (the crossings below would leave them as they are).
  if (inside(c, line.x1, line.y1) && inside(c, line.x2, line.y2)) return true;
  int64_t x1 = line.x1, y1 = line.y1, x2 = line.x2, y2 = line.y2;
  if ((x1 < c.x1 && x2 < c.x1) || (x1 > c.x2 && x2 > c.x2) || (y1 < c.y1 && y2 < c.y1) ||
      (y1 > c.y2 && y2 > c.y2))
    return false;
  // Pixel coordinates in the 16-bit range take the 32-bit float slopes the pictures
  // are made with; beyond it a float cannot hold the distances, so doubles keep far
  // away ends from bending the visible part.
  const bool small = in_short_range(x1) && in_short_range(y1) && in_short_range(x2) &&
                     in_short_range(y2) && in_short_range(c.x1) && in_short_range(c.y1) &&
                     in_short_range(c.x2) && in_short_range(c.y2);
  const bool kept =
      small ? clip_ends<float>(x1, y1, x2, y2, c) : clip_ends<double>(x1, y1, x2, y2, c);
  if (!kept) return false;
  line = {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)};
  return true;
}

void fg_draw_line(int colour, int mode, int line_style, const Box& line, const Box& clip) {
  Box c;
  if (!fg_device || !cut_to_display(clip, c)) return;
  Box l = line;
  const bool whole = inside(c, l.x1, l.y1) && inside(c, l.x2, l.y2);
  if (!whole && !clip_line(l, c)) return;
  Painter painter(colour, mode);
  raster_line(painter, style_mask(line_style), l, false);
}

namespace {

// A batch this long gathers its steep lines in a TileCanvas: below it, putting the
// canvas into the rows costs more than it saves.
constexpr size_t kCanvasBatch = 32;

// One canvas serves every batch (its words are kept between them).
TileCanvas canvas;

template <BitOp Op>
void draw_lines_on_canvas(Painter& painter, uint8_t* const* rows, const StyledLine* lines,
                          size_t count, const Box& c) {
  canvas.start(c);
  for (size_t i = 0; i < count; ++i) {
    Box l = lines[i].line;
    const bool whole = inside(c, l.x1, l.y1) && inside(c, l.x2, l.y2);
    if (!whole && !clip_line(l, c)) continue;
    const uint16_t pattern = style_mask(lines[i].line_style);
    if (std::abs(l.y2 - l.y1) > std::abs(l.x2 - l.x1))
      canvas.steep_line<Op == BitOp::kInvert>(l, pattern);
    else if (pattern == 0xFFFF && l.y1 == l.y2)
      painter.span(std::min(l.x1, l.x2), std::max(l.x1, l.x2), l.y1);
    else
      walk_rows<Op>(painter, rows, pattern, l, false);
  }
  canvas.put_into<Op>(rows);
}

}  // namespace

void fg_draw_lines(int colour, int mode, const StyledLine* lines, size_t count, const Box& clip) {
  Box c;
  if (!fg_device || count == 0 || !cut_to_display(clip, c)) return;
  Painter painter(colour, mode);
  if (uint8_t* const* rows = painter.rows(); rows && count >= kCanvasBatch) {
    switch (painter.op()) {
      case BitOp::kClear:
        draw_lines_on_canvas<BitOp::kClear>(painter, rows, lines, count, c);
        return;
      case BitOp::kSet:
        draw_lines_on_canvas<BitOp::kSet>(painter, rows, lines, count, c);
        return;
      case BitOp::kInvert:
        draw_lines_on_canvas<BitOp::kInvert>(painter, rows, lines, count, c);
        return;
      case BitOp::kNone:
        return;
    }
  }
  if (painter.rows() && painter.op() != BitOp::kNone && count <= kStampLines &&
      draw_lines_stamped(painter, lines, count, c))
    return;
  for (size_t i = 0; i < count; ++i) {
    Box l = lines[i].line;
    const bool whole = inside(c, l.x1, l.y1) && inside(c, l.x2, l.y2);
    if (!whole && !clip_line(l, c)) continue;
    raster_line(painter, style_mask(lines[i].line_style), l, false);
  }
}

namespace {

// The polygon of an arc: corners point(0) .. point(pieces) (a full ellipse closes on
// point(0)), drawn piece by piece with each joint pixel drawn once (so that an
// inverted arc has no gaps), clipped to c.
template <typename Point>
void draw_arc_pieces(Painter& painter, const Point& point, int pieces, bool full, const Box& c) {
  int px, py;
  point(0, px, py);
  const int first_x = px, first_y = py;
  bool drawn = false;
  // A full ellipse's first point is drawn by the closing piece.
  bool joint_drawn = full;
  for (int k = 1; k <= pieces; ++k) {
    int qx, qy;
    if (full && k == pieces) {
      qx = first_x;
      qy = first_y;
    } else {
      point(k, qx, qy);
    }
    if (qx == px && qy == py) continue;
    Box piece = {px, py, qx, qy};
    if (clip_line(piece, c)) {
      const bool skip = piece.x1 == px && piece.y1 == py && joint_drawn;
      raster_line(painter, 0xFFFF, piece, skip);
      joint_drawn = piece.x2 == qx && piece.y2 == qy;
    } else {
      joint_drawn = false;
    }
    drawn = true;
    px = qx;
    py = qy;
  }
  if (!drawn && inside(c, first_x, first_y)) painter.pixel(first_x, first_y);
}

// draw_arc_pieces through a stamp of the last arc drawn this way: its corners
// relative to the centre x, y, whether it closes, and the way it gathers make its
// key. False (nothing drawn) when a corner lies outside the clip box or too far from
// the centre for a stamp.
template <typename Point>
bool draw_arc_stamped(const Painter& painter, const Point& point, int x, int y, int pieces,
                      bool full, const Box& c) {
  struct Key {
    BitOp gather = BitOp::kNone;
    bool full = false;
    std::vector<int> corners;  // x, y of each corner, from the centre
    bool operator==(const Key&) const = default;
  };
  static Stamp stamp;
  static Key kept;
  static Key key;
  key.gather = gathering(painter.op());
  key.full = full;
  key.corners.resize(2 * (static_cast<size_t>(pieces) + 1));
  for (int k = 0; k <= pieces; ++k) {
    int px, py;
    point(k, px, py);
    if (!inside(c, px, py)) return false;
    const int64_t dx = int64_t{px} - x, dy = int64_t{py} - y;
    if (dx < -Stamp::kReach || dx > Stamp::kReach || dy < -Stamp::kReach || dy > Stamp::kReach)
      return false;
    key.corners[2 * static_cast<size_t>(k)] = static_cast<int>(dx);
    key.corners[2 * static_cast<size_t>(k) + 1] = static_cast<int>(dy);
  }
  if (!(key == kept)) {
    stamp.begin();
    {
      Painter scratch(stamp.scratch(), key.gather);
      auto moved = [&](int k, int& px, int& py) {
        px = key.corners[2 * static_cast<size_t>(k)] + Stamp::kOrigin;
        py = key.corners[2 * static_cast<size_t>(k) + 1] + Stamp::kOrigin;
      };
      draw_arc_pieces(scratch, moved, pieces, full, Stamp::scratch_box());
    }
    stamp.keep();
    kept = key;
  }
  put_stamp(stamp, painter.op(), painter.rows(), x, y);
  return true;
}

}  // namespace

void fg_draw_ellipse(int colour, int mode, const EllipseArc& arc, const Box& clip) {
  Box c;
  if (!fg_device || !cut_to_display(clip, c)) return;
  const int x = arc.x, y = arc.y, start_angle = arc.start_angle, end_angle = arc.end_angle;
  const double rx = std::fabs(static_cast<double>(arc.x_radius));
  const double ry = std::fabs(static_cast<double>(arc.y_radius));
  int64_t sweep = static_cast<int64_t>(end_angle) - start_angle;
  if (sweep < 0) sweep = (sweep % 3600 + 3600) % 3600;
  const bool full = sweep >= 3600;
  if (full) sweep = 3600;

  // The arc becomes a polygon of about one-pixel sides, drawn piece by piece with
  // each joint pixel drawn once (so that an inverted arc has no gaps).
  constexpr double kPi = 3.14159265358979323846;
  const double length = std::max(rx, ry) * 2.0 * kPi * static_cast<double>(sweep) / 3600.0;
  const int pieces = static_cast<int>(std::clamp(std::ceil(length), 1.0, 8192.0));
  constexpr double kFar = 1.0e9;
  // The points' distances from the centre depend only on the radii, the angles and
  // the number of pieces: kept for the last arc, as markers draw the same one at many
  // places.
  static struct {
    double rx = -1, ry = -1;
    int start_angle = 0, pieces = 0;
    int64_t sweep = -1;
    std::vector<double> dx, dy;
  } offsets;
  if (offsets.rx != rx || offsets.ry != ry || offsets.start_angle != start_angle ||
      offsets.sweep != sweep || offsets.pieces != pieces) {
    offsets.rx = rx;
    offsets.ry = ry;
    offsets.start_angle = start_angle;
    offsets.sweep = sweep;
    offsets.pieces = pieces;
    offsets.dx.resize(static_cast<size_t>(pieces) + 1);
    offsets.dy.resize(static_cast<size_t>(pieces) + 1);
    for (int k = 0; k <= pieces; ++k) {
      const double tenths = start_angle + static_cast<double>(sweep) * k / pieces;
      const double a = tenths * kPi / 1800.0;
      offsets.dx[static_cast<size_t>(k)] = rx * std::cos(a);
      offsets.dy[static_cast<size_t>(k)] = ry * std::sin(a);
    }
  }
  auto point = [&](int k, int& px, int& py) {
    const auto i = static_cast<size_t>(k);
    px = static_cast<int>(std::clamp(round_half_away(x + offsets.dx[i]), -kFar, kFar));
    py = static_cast<int>(std::clamp(round_half_away(y + offsets.dy[i]), -kFar, kFar));
  };

  Painter painter(colour, mode);
  if (painter.rows() && painter.op() != BitOp::kNone && rx <= Stamp::kReach &&
      ry <= Stamp::kReach && draw_arc_stamped(painter, point, x, y, pieces, full, c))
    return;
  draw_arc_pieces(painter, point, pieces, full, c);
}

namespace {

// Marks of the pixels a flood fill has filled, kept from one fill to the next: a mark
// counts when it holds the current fill's number, so that a fill clears nothing and
// costs only the pixels it visits.
struct FillMarks {
  std::vector<uint32_t> marks;
  uint32_t current = 0;

  void begin(size_t size) {
    if (marks.size() != size || current == UINT32_MAX) {
      marks.assign(size, 0);
      current = 0;
    }
    ++current;
  }
};
FillMarks fill_marks;

}  // namespace

void fg_flood_fill(int x, int y, int fill_colour, int boundary_colour) {
  if (!fg_device) return;
  const Box d = fg_displaybox;
  if (!inside(d, x, y)) return;
  const int64_t width = static_cast<int64_t>(d.x2) - d.x1 + 1;
  const int64_t height = static_cast<int64_t>(d.y2) - d.y1 + 1;
  Painter painter(fill_colour, FG_MODE_REPLACE);
  uint8_t* const* rows = rows_of_device();
  // Pixels already filled must not be visited twice. When filling makes a pixel read
  // as the boundary colour (always so on a device with rows, when the fill colour is
  // the boundary colour), the pixel itself says so; otherwise the marks remember.
  using one_bit::BitOp;
  const BitOp op = rows
                       ? one_bit::bit_op(fill_colour, FG_MODE_REPLACE, fg_background, fg_foreground)
                       : BitOp::kNone;
  const bool fill_closes = (op == BitOp::kSet && boundary_colour == fg_foreground) ||
                           (op == BitOp::kClear && boundary_colour == fg_background);
  if (!fill_closes) fill_marks.begin(static_cast<size_t>(width * height));
  const uint32_t mark = fill_marks.current;
  auto at = [&](int px, int py) -> uint32_t& {
    return fill_marks.marks[static_cast<size_t>((py - d.y1) * width + (px - d.x1))];
  };
  auto open = [&](int px, int py) {
    return (fill_closes || at(px, py) != mark) && pixel_colour(rows, px, py) != boundary_colour;
  };

  struct Seed {
    int x, y;
  };
  std::vector<Seed> stack;
  stack.push_back({x, y});
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    if (!open(s.x, s.y)) continue;
    int left = s.x, right = s.x;
    while (left > d.x1 && open(left - 1, s.y)) --left;
    while (right < d.x2 && open(right + 1, s.y)) ++right;
    if (!fill_closes)
      for (int px = left; px <= right; ++px) at(px, s.y) = mark;
    painter.span(left, right, s.y);
    // One seed for every run of open pixels next to the span, above and below.
    for (int ny : {s.y - 1, s.y + 1}) {
      if (ny < d.y1 || ny > d.y2) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !in_run) stack.push_back({px, ny});
        in_run = o;
      }
    }
  }
}

namespace {
struct Box64 {
  int64_t x1, y1, x2, y2;
};
}  // namespace

void fg_draw_string(int colour, int mode, int rotation, int x, int y, const char* text,
                    const Box& clip) {
  Box c;
  if (!fg_device || !text || !cut_to_display(clip, c)) return;
  const int cw = fg_charbox.width();
  const int ch = fg_charbox.height();
  if (cw <= 0 || ch <= 0) return;
  const Font& font = font_for_cell_height(ch);
  const int rows = std::min(font.height, ch);
  const int columns = std::min(font.width, cw);
  const int q = (rotation % 4 + 4) % 4;
  Painter painter(colour, mode);
  std::vector<TextCell>* cells = q == 0 && colour == fg_foreground && mode == FG_MODE_REPLACE
                                     ? fg_device->text_cells()
                                     : nullptr;

  const std::string_view all(text);
  size_t at = 0;
  for (int64_t i = 0; at < all.size(); ++i) {
    // One glyph per character: a UTF-8 sequence is one, any other byte shows its
    // 8-bit glyph.
    const auto byte = static_cast<unsigned char>(all[at]);
    const TextChar character =
        byte < 0x80 ? TextChar{byte, true, 1} : next_text_char(all.substr(at));
    at += character.length;
    // The device box of this character's cell: a cell beyond the clip box in the
    // direction of writing ends the text, one elsewhere outside it is skipped.
    const int64_t u0 = i * cw, u1 = u0 + columns - 1;
    const int64_t v0 = ch - rows, v1 = ch - 1;
    Box64 cell;
    switch (q) {
      case 0:
        cell = {x + u0, y + v0, x + u1, y + v1};
        break;
      case 1:
        cell = {x - v1, y + u0, x - v0, y + u1};
        break;
      case 2:
        cell = {x - u1, y - v1, x - u0, y - v0};
        break;
      default:
        cell = {x + v0, y - u1, x + v1, y - u0};
        break;
    }
    const bool beyond = (q == 0 && cell.x1 > c.x2) || (q == 1 && cell.y1 > c.y2) ||
                        (q == 2 && cell.x2 < c.x1) || (q == 3 && cell.y2 < c.y1);
    if (beyond) break;
    if (cell.x2 < c.x1 || cell.x1 > c.x2 || cell.y2 < c.y1 || cell.y1 > c.y2) continue;
    if (cells) {
      // A byte that is no UTF-8 shows a glyph of the 8-bit set: as text it is unknown.
      const char32_t code = character.is_byte && character.code >= 0x80
                                ? U'\uFFFD'
                                : static_cast<char32_t>(character.code);
      const TextCell t{static_cast<int>(x + i * cw), y, code};
      if (cell_centre_in(t, c)) {
        drop_text_cells(*cells, {t.x, t.y, t.x + cw - 1, t.y + ch - 1});
        cells->push_back(t);
      }
    }
    const uint8_t* glyph = character.is_byte
                               ? font.rows + static_cast<size_t>(character.code) * font.height
                               : font.glyph(character.code);
    for (int r = 0; r < rows; ++r) {
      const uint8_t bits = glyph[r];
      if (bits == 0) continue;
      const int64_t v = ch - 1 - r;  // glyph row 0 is the top of the cell
      for (int a = 0; a < columns; ++a) {
        if (!(bits & (0x80 >> a))) continue;
        const int64_t u = i * cw + a;
        int64_t px, py;
        switch (q) {
          case 0:
            px = x + u;
            py = y + v;
            break;
          case 1:
            px = x - v;
            py = y + u;
            break;
          case 2:
            px = x - u;
            py = y - v;
            break;
          default:
            px = x + v;
            py = y - u;
            break;
        }
        if (inside(c, px, py)) painter.pixel(static_cast<int>(px), static_cast<int>(py));
      }
    }
  }
  if (q != 0 && colour == fg_foreground && mode == FG_MODE_REPLACE)
    fg_device->turned_text(x, y, q, text);
}

int fg_read_pixel(int x, int y) {
  return fg_device ? fg_device->read_pixel(x, y) : 0;
}

void fg_write_pixel(int colour, int mode, int x, int y) {
  if (fg_device) fg_device->write_pixel(colour, mode, x, y);
}

SavedAreaHandle fg_save(const Box& box) {
  try {
    auto area = std::make_unique<SavedArea>();
    Box b;
    if (!fg_device || !cut_to_display(box, b)) {
      area->box = {0, 0, -1, -1};  // nothing to put back
      return area;
    }
    area->box = b;
    const size_t width = static_cast<size_t>(b.width());
    area->pixels.resize(width * static_cast<size_t>(b.height()));
    uint8_t* const* rows = rows_of_device();
    size_t i = 0;
    for (int y = b.y1; y <= b.y2; ++y)
      for (int x = b.x1; x <= b.x2; ++x)
        area->pixels[i++] = static_cast<uint8_t>(pixel_colour(rows, x, y));
    if (const auto* cells = fg_device->text_cells())
      for (const TextCell& t : *cells)
        if (cell_centre_in(t, b)) area->text.push_back(t);
    return area;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void fg_restore(SavedAreaHandle handle) {
  if (!handle || !fg_device) return;
  const Box& b = handle->box;
  if (b.x2 < b.x1 || b.y2 < b.y1) return;
  const size_t width = static_cast<size_t>(b.width());
  if (handle->pixels.size() != width * static_cast<size_t>(b.height())) return;
  Box visible;
  if (!cut_to_display(b, visible)) return;
  if (auto* cells = fg_device->text_cells()) {
    drop_text_cells(*cells, visible);
    cells->insert(cells->end(), handle->text.begin(), handle->text.end());
  }
  for (int y = visible.y1; y <= visible.y2; ++y) {
    const uint8_t* row = &handle->pixels[static_cast<size_t>(y - b.y1) * width];
    // Runs of one colour go back as one span.
    int x = visible.x1;
    while (x <= visible.x2) {
      const uint8_t colour = row[x - b.x1];
      int end = x;
      while (end < visible.x2 && row[end + 1 - b.x1] == colour) ++end;
      Painter(colour, FG_MODE_REPLACE).span(x, end, y);
      x = end + 1;
    }
  }
}

void fg_abort(const char* condition, const char* file, int line) {
  fg_shutdown();
  std::printf("FG ABORT - FATAL ERROR:\r\n%s\r\nIn %s line %d", condition, file, line);
  std::fflush(stdout);
  exit_program(1);
}
