#include "devices/tile_canvas.h"

#include <algorithm>
#include <array>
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

// The bits of a byte spread to bit 0 of the bytes of a word: bit i to byte i.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v)
    for (int i = 0; i < 8; ++i)
      if ((v >> i) & 1u) t[v] |= uint64_t{1} << (8 * i);
  return t;
}();

unsigned rotr16(unsigned v, int n) {
  return ((v >> n) | (v << (16 - n))) & 0xFFFFu;
}
unsigned rotl16(unsigned v, int n) {
  return ((v << n) | (v >> (16 - n))) & 0xFFFFu;
}

}  // namespace

void TileCanvas::start(const Box& clip) {
  clip_ = clip;
  b0_ = clip.x1 >> 3;
  g0_ = clip.y1 >> 3;
  // Whole groups of eight tiles along a row of tiles, so that the tiles of eight
  // neighbouring bytes of a row can be taken together.
  stride_ = ((clip.x2 >> 3) - b0_ + 8) & ~7;
  const size_t size = static_cast<size_t>(stride_) * static_cast<size_t>((clip.y2 >> 3) - g0_ + 1);
  if (tiles_.size() < size) tiles_.resize(size);
}

// A pixel's pattern bit depends only on its distance from the first end, so along the
// column it repeats every 16 rows whichever run it is in.
template <bool Invert>
void TileCanvas::steep_line(const Segment& l, uint16_t pattern) {
  LineRuns runs(l, LineRuns::Steep{});
  const int sy = runs.along_step();
  uint64_t even, odd;  // a tile column's bits in groups of even and odd number
  if (pattern == kSolid) {
    even = odd = kSpreadBits[0xFF];
  } else {
    // Row r takes pattern bit 15 - (r - y1) going down and 15 - (y1 - r) going up.
    set_pattern(pattern);
    const unsigned drawn = sy > 0 ? rotr16(down_, (-l.y1) & 15) : rotl16(up_, l.y1 & 15);
    even = kSpreadBits[drawn & 0xFF];
    odd = kSpreadBits[drawn >> 8];
  }
  if (runs.minor() <= 1) {
    // One run, or two side by side: most lines of a dense chart.
    const int x = runs.across(), run = runs.run();
    if (sy > 0) {
      lay<Invert>(x, l.y1, l.y1 + run - 1, even, odd);
      if (run < runs.remaining()) lay<Invert>(l.x2, l.y1 + run, l.y2, even, odd);
    } else {
      lay<Invert>(x, l.y1 - run + 1, l.y1, even, odd);
      if (run < runs.remaining()) lay<Invert>(l.x2, l.y2, l.y1 - run, even, odd);
    }
    return;
  }
  while (runs.remaining() > 0) {
    const int run = runs.run(), y = runs.along();
    const int lo = sy > 0 ? y : y - run + 1;
    lay<Invert>(runs.across(), lo, lo + run - 1, even, odd);
    runs.advance(run);
  }
}

template <BitOp Op>
void TileCanvas::put_into(uint8_t* const* rows) {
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
          if constexpr (Op == BitOp::clear) v &= ~w[i];
          if constexpr (Op == BitOp::set) v |= w[i];
          if constexpr (Op == BitOp::invert) v ^= w[i];
          std::memcpy(at, &v, 8);
        } else {
          for (int k = 0; k < bytes; ++k)
            apply_bits<Op>(at[k], static_cast<unsigned>((w[i] >> (8 * k)) & 0xFF));
        }
      }
    }
  }
}

// Rows lo..hi of column x take the column's bits: `even` in groups of eight rows of
// even number, `odd` in the others.
template <bool Invert>
void TileCanvas::lay(int x, int lo, int hi, uint64_t even, uint64_t odd) {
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

// Bit j of down_ is pattern bit 15 - j, bit j of up_ pattern bit 15 - (-j mod 16):
// the pattern laid along 16 rows of a column going down and going up.
void TileCanvas::set_pattern(uint16_t pattern) {
  if (pattern == pattern_) return;
  pattern_ = pattern;
  down_ = up_ = 0;
  for (int j = 0; j < 16; ++j) {
    if ((pattern >> (15 - j)) & 1u) down_ |= 1u << j;
    if ((pattern >> (15 - ((16 - j) & 15))) & 1u) up_ |= 1u << j;
  }
}

void draw_lines_on_canvas(Painter& painter, const StyledLine* lines, size_t count, const Box& c) {
  uint8_t* const* rows = painter.rows();
  TileCanvas& canvas = painter_caches().canvas;
  with_op(painter.op(), [&]<BitOp Op>() {
    canvas.start(c);
    for (size_t i = 0; i < count; ++i) {
      Segment l = lines[i].line;
      const bool whole = c.contains(l.x1, l.y1) && c.contains(l.x2, l.y2);
      if (!whole && !clip_line(l, c)) continue;
      const uint16_t pattern = style_mask(lines[i].line_style);
      if (std::abs(l.y2 - l.y1) > std::abs(l.x2 - l.x1))
        canvas.steep_line<Op == BitOp::invert>(l, pattern);
      else if (pattern == kSolid && l.y1 == l.y2)
        painter.span(std::min(l.x1, l.x2), std::max(l.x1, l.x2), l.y1);
      else
        walk_rows<Op>(painter, rows, pattern, l, false);
    }
    canvas.put_into<Op>(rows);
  });
}

}  // namespace raster
