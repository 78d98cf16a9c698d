#include "devices/column_canvas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "devices/line_runs.h"
#include "devices/painter.h"

namespace raster {

namespace {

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

// An 8 x 8 matrix of bits (byte i, bit j: row i, column j), transposed: bit j of byte i
// trades places with bit i of byte j.
inline uint64_t transpose_bits(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

unsigned rotr16(unsigned v, int n) {
  return ((v >> n) | (v << (16 - n))) & 0xFFFFu;
}
unsigned rotl16(unsigned v, int n) {
  return ((v << n) | (v >> (16 - n))) & 0xFFFFu;
}

// A line pattern laid along 16 rows of a column: bit j of `down` is pattern bit
// 15 - j (going down), bit j of `up` pattern bit 15 - (-j mod 16) (going up).
struct ColumnPattern {
  unsigned down = 0, up = 0;
};

constexpr ColumnPattern column_pattern(unsigned pattern) {
  ColumnPattern p;
  for (int j = 0; j < 16; ++j) {
    if ((pattern >> (15 - j)) & 1u) p.down |= 1u << j;
    if ((pattern >> (15 - ((16 - j) & 15))) & 1u) p.up |= 1u << j;
  }
  return p;
}

// The column patterns of the line styles, and of the solid line for any other style.
constexpr std::array<ColumnPattern, 10> kColumnPatterns = [] {
  std::array<ColumnPattern, 10> t{};
  for (size_t s = 0; s < 9; ++s) t[s] = column_pattern(FG_LINE_STYLE_MASKS[s]);
  t[9] = column_pattern(kSolid);
  return t;
}();

const ColumnPattern& column_pattern_of(LineStyle style) {
  const auto s = static_cast<unsigned>(style);
  return kColumnPatterns[s < 9 ? s : 9];
}

// run_pattern, worked into the steep lines' loop.
inline uint64_t pattern_word(int first, bool increasing, LineStyle style) {
  const ColumnPattern& pattern = column_pattern_of(style);
  // Place p takes pattern bit 15 - (p - first) going up the places and
  // 15 - (first - p) going down.
  const unsigned drawn =
      increasing ? rotr16(pattern.down, (-first) & 15) : rotl16(pattern.up, first & 15);
  return drawn * uint64_t{0x0001000100010001u};
}

}  // namespace

uint64_t run_pattern(int first, bool increasing, LineStyle style) {
  return pattern_word(first, increasing, style);
}

void ColumnCanvas::start(const Box& clip) {
  clip_ = clip;
  x0_ = clip.x1 & ~7;
  y0_ = clip.y1 & ~63;
  height_ = ((clip.y2 - y0_) >> 6) + 1;
  // Whole bytes of columns, so that eight neighbouring columns can be taken together.
  const int columns = (clip.x2 | 7) - x0_ + 1;
  const size_t size = static_cast<size_t>(columns) * static_cast<size_t>(height_);
  if (words_.size() < size) words_.resize(size);
  low_x_ = INT_MAX;
  high_x_ = INT_MIN;
}

// A pixel's pattern bit depends only on its distance from the first end, so along the
// column it repeats every 16 rows whichever run it is in; a column's word starts at a
// multiple of 64 rows, so every word takes the same bits.
template <bool Invert>
void ColumnCanvas::steep_line(const Segment& l, LineStyle style) {
  const bool down = l.y2 > l.y1;
  const uint64_t bits = pattern_word(l.y1, down, style);
  low_x_ = std::min({low_x_, l.x1, l.x2});
  high_x_ = std::max({high_x_, l.x1, l.x2});
  const int dx = l.x2 - l.x1;
  if (dx == 0) {
    lay<Invert>(l.x1, std::min(l.y1, l.y2), std::max(l.y1, l.y2), bits);
    return;
  }
  if (dx == 1 || dx == -1) {
    // Two runs side by side, the first (dy + 1) / 2 pixels long (the run arithmetic of
    // LineRuns with one step across): most lines of a dense chart.
    const int run = (std::abs(l.y2 - l.y1) + 1) / 2;
    if (down) {
      lay<Invert>(l.x1, l.y1, l.y1 + run - 1, bits);
      lay<Invert>(l.x2, l.y1 + run, l.y2, bits);
    } else {
      lay<Invert>(l.x1, l.y1 - run + 1, l.y1, bits);
      lay<Invert>(l.x2, l.y2, l.y1 - run, bits);
    }
    return;
  }
  LineRuns runs(l, LineRuns::Steep{});
  const int sy = runs.along_step();
  while (runs.remaining() > 0) {
    const int run = runs.run(), y = runs.along();
    const int lo = sy > 0 ? y : y - run + 1;
    lay<Invert>(runs.across(), lo, lo + run - 1, bits);
    runs.advance(run);
  }
}

template <BitOp Op>
void ColumnCanvas::put_into(uint8_t* const* rows) {
  if (high_x_ < low_x_) return;
  const size_t height = static_cast<size_t>(height_);
  const int last_byte = clip_.x2 >> 3;
  const int first_group = (low_x_ - x0_) >> 3, last_group = (high_x_ - x0_) >> 3;
  // Eight groups of eight columns at a time, so that each row takes eight bytes at once.
  for (int g0 = first_group; g0 <= last_group; g0 += 8) {
    const int groups = std::min(8, last_group - g0 + 1);
    const int byte = (x0_ >> 3) + g0;
    const bool whole = byte + 7 <= last_byte;
    for (size_t w = 0; w < height; ++w) {
      // blocks[m][k]: rows 8 m to 8 m + 7 of the word in group g0 + k, a byte a row.
      uint64_t blocks[8][8];
      uint64_t any = 0;
      for (int k = 0; k < 8; ++k) {
        uint64_t c[8] = {}, some = 0;
        if (k < groups) {
          uint64_t* column = &words_[static_cast<size_t>(8 * (g0 + k)) * height + w];
          for (size_t j = 0; j < 8; ++j) {
            c[j] = column[j * height];
            column[j * height] = 0;
            some |= c[j];
          }
        }
        if (some == 0) {
          for (auto& block : blocks) block[k] = 0;
          continue;
        }
        any |= some;
        // c[m]: byte j is column j's rows 8 m to 8 m + 7; turned, byte i is row 8 m + i.
        transpose_bytes(c);
        for (int m = 0; m < 8; ++m) blocks[m][k] = transpose_bits(c[m]);
      }
      if (any == 0) continue;
      for (int m = 0; m < 8; ++m) {
        uint64_t* r = blocks[m];
        if ((r[0] | r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) continue;
        // r[i]: byte k is row 8 m + i's byte of group g0 + k.
        transpose_bytes(r);
        uint8_t* const* at = rows + (y0_ + 64 * static_cast<int>(w) + 8 * m);
        for (int i = 0; i < 8; ++i) {
          if (r[i] == 0) continue;
          uint8_t* to = at[i] + byte;
          if (std::endian::native == std::endian::little && whole) {
            uint64_t v;
            std::memcpy(&v, to, 8);
            if constexpr (Op == BitOp::clear) v &= ~r[i];
            if constexpr (Op == BitOp::set) v |= r[i];
            if constexpr (Op == BitOp::invert) v ^= r[i];
            std::memcpy(to, &v, 8);
          } else {
            for (int k = 0; k < 8 && byte + k <= last_byte; ++k)
              apply_bits<Op>(to[k], static_cast<unsigned>((r[i] >> (8 * k)) & 0xFFu));
          }
        }
      }
    }
  }
  low_x_ = INT_MAX;
  high_x_ = INT_MIN;
}

// Rows lo..hi of column x take `bits`, the same in every word.
template <bool Invert>
void ColumnCanvas::lay(int x, int lo, int hi, uint64_t bits) {
  uint64_t* column = &words_[static_cast<size_t>(x - x0_) * static_cast<size_t>(height_)];
  const int first = (lo - y0_) >> 6, last = (hi - y0_) >> 6;
  const uint64_t head = ~uint64_t{0} << ((lo - y0_) & 63);
  const uint64_t tail = ~uint64_t{0} >> (63 - ((hi - y0_) & 63));
  auto put = [](uint64_t& word, uint64_t b) {
    if constexpr (Invert)
      word ^= b;
    else
      word |= b;
  };
  if (first == last) {
    put(column[first], bits & head & tail);
    return;
  }
  put(column[first], bits & head);
  for (int w = first + 1; w < last; ++w) put(column[w], bits);
  put(column[last], bits & tail);
}

void draw_lines_on_canvas(Painter& painter, const StyledLine* lines, size_t count, const Box& c) {
  uint8_t* const* rows = painter.rows();
  ColumnCanvas& canvas = painter_caches().canvas;
  // c.contains, as one unsigned comparison a coordinate; the box is taken by value, so
  // that the stores into the rows do not make it read again for every line.
  auto inside = [left = int64_t{c.x1}, top = int64_t{c.y1},
                 width = static_cast<uint64_t>(int64_t{c.x2} - c.x1),
                 height = static_cast<uint64_t>(int64_t{c.y2} - c.y1)](int x, int y) {
    return static_cast<uint64_t>(int64_t{x} - left) <= width &&
           static_cast<uint64_t>(int64_t{y} - top) <= height;
  };
  with_op(painter.op(), [&]<BitOp Op>() {
    canvas.start(c);
    for (size_t i = 0; i < count; ++i) {
      Segment l = lines[i].line;
      const bool whole = inside(l.x1, l.y1) && inside(l.x2, l.y2);
      if (!whole && !clip_line(l, c)) continue;
      if (std::abs(l.y2 - l.y1) > std::abs(l.x2 - l.x1)) {
        canvas.steep_line<Op == BitOp::invert>(l, lines[i].line_style);
        continue;
      }
      const uint16_t pattern = style_mask(lines[i].line_style);
      if (!flat_runs<Op>(painter, rows, pattern, l))
        walk_rows<Op>(painter, rows, pattern, l, false);
    }
    canvas.put_into<Op>(rows);
  });
}

}  // namespace raster
