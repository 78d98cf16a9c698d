// Lines drawn straight into a device's rows a run at a time: the fast path of
// raster_line (line_raster.cpp holds the plain pixel walk it must match). A steep line
// steps y at every pixel and x now and then, so its pixels come in runs down a
// column, and a flat line's in runs along a row. LineRuns works out the length of each
// run from the walk's error term instead of stepping through it; the runs are the
// walk's pixels exactly, in its order. Used by walk_rows here and by the column canvas.
// A dashed run along a row is laid a word at a time (pattern_row); flat_runs draws the
// short flat lines of a dense chart without the run arithmetic, inline in the column
// canvas's batch.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/painter.h"

namespace raster {

// The runs of the walk from (l.x1, l.y1) to (l.x2, l.y2). Along is the axis the walk
// steps at every pixel (y for a steep line, |dy| > |dx|), across the other; `e` is the
// walk's error term seen from the along axis, so that one formula serves both.
class LineRuns {
 public:
  explicit LineRuns(const Segment& l) {
    const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
    const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
    steep_ = dy > dx;
    if (steep_) {
      set(dy, dx, l.y1, l.x1, sy, sx);
    } else {
      set(dx, dy, l.x1, l.y1, sx, sy);
    }
  }

  // The runs of a line known to be steep (|dy| > |dx|), without deciding it again.
  struct Steep {};
  LineRuns(const Segment& l, Steep) : steep_(true) {
    set(std::abs(l.y2 - l.y1), std::abs(l.x2 - l.x1), l.y1, l.x1, l.y1 < l.y2 ? 1 : -1,
        l.x1 < l.x2 ? 1 : -1);
  }

  bool steep() const { return steep_; }
  // The next pixel of the walk.
  int x() const { return steep_ ? across_ : along_; }
  int y() const { return steep_ ? along_ : across_; }
  // The next pixel's coordinates along and across the walk's axis.
  int along() const { return along_; }
  int across() const { return across_; }
  // +1 or -1: the walk's step along its axis.
  int along_step() const { return along_step_; }
  // Steps across the walk's axis over the whole line (0 for an upright or level one).
  int minor() const { return minor_; }
  // Pixels still to come, the next one included.
  int remaining() const { return remaining_; }

  // The length of the run the next pixel starts: the run goes on while 2 e < -major,
  // and e grows by minor with every pixel.
  int run() const {
    if (minor_ == 0) return remaining_;
    const int need = -major_ - 2 * e_;
    return std::min(need <= 0 ? 1 : (need + 2 * minor_ - 1) / (2 * minor_) + 1, remaining_);
  }

  // Steps over a run of `run` pixels to the first pixel of the next one.
  void advance(int run) {
    along_ += run * along_step_;
    e_ += (run - 1) * minor_;
    remaining_ -= run;
    if (remaining_ > 0) {
      e_ += minor_ - major_;
      across_ += across_step_;
    }
  }

  // Steps over the next pixel alone (remaining() > 1), as the walk does.
  void skip_pixel() {
    if (2 * e_ >= -major_) {
      e_ -= major_;
      across_ += across_step_;
    }
    e_ += minor_;
    along_ += along_step_;
    --remaining_;
  }

 private:
  void set(int major, int minor, int along, int across, int along_step, int across_step) {
    major_ = major;
    minor_ = minor;
    along_ = along;
    across_ = across;
    along_step_ = along_step;
    across_step_ = across_step;
    e_ = minor - major;
    remaining_ = major + 1;
  }

  bool steep_;
  int major_, minor_;
  int along_, across_;
  int along_step_, across_step_;
  int e_;
  int remaining_;
};

// The bits of a byte in the opposite order.
inline constexpr std::array<uint8_t, 256> kReversedBytes = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v)
    for (int i = 0; i < 8; ++i)
      if ((v >> i) & 1u) t[v] |= static_cast<uint8_t>(0x80u >> i);
  return t;
}();

// A flat line's pattern as a 16-bit sequence: pixel p of the line is drawn when bit
// (p - o) mod 16 of it is set, for an origin o (row_origin) fixed by where the pattern
// stands. Going right (sx > 0) it is the pattern read from its low end, going left
// the pattern turned by one.
inline unsigned row_sequence(unsigned pattern, int sx) {
  const unsigned seq = pattern & 0xFFFFu;
  if (sx < 0) return ((seq << 1) | (seq >> 15)) & 0xFFFFu;
  return (unsigned{kReversedBytes[seq & 0xFFu]} << 8) | kReversedBytes[seq >> 8];
}

// The origin of row_sequence for a run from pixel x, going sx, whose first pixel
// takes pattern bit 15 - turn.
inline int row_origin(int x, int sx, int turn) {
  return sx > 0 ? x - turn : x + turn;
}

// Applies `w` as Op to the eight bytes of a row from byte `at`.
template <BitOp Op>
inline void apply_word(uint8_t* row, int at, uint64_t w) {
  uint64_t v;
  std::memcpy(&v, row + at, 8);
  if constexpr (Op == BitOp::set) v |= w;
  if constexpr (Op == BitOp::clear) v &= ~w;
  if constexpr (Op == BitOp::invert) v ^= w;
  std::memcpy(row + at, &v, 8);
}

// Pixels lo..hi of a row in a pattern (`repeated`: row_sequence four times over, from
// origin o), the row's bits eight bytes at a time.
template <BitOp Op>
inline void pattern_row(uint8_t* row, int lo, int hi, uint64_t repeated, int o) {
  // The drawn bits of the 64 pixels from byte `at` on.
  auto bits_at = [&](int at) {
    const int turn = (8 * at - o) & 15;
    return turn ? (repeated >> turn) | (repeated << (64 - turn)) : repeated;
  };
  int byte = lo >> 3;
  const int last = hi >> 3;
  if constexpr (std::endian::native == std::endian::little) {
    if (last >= 7) {
      // The pattern repeats every 16 pixels, so every further 64 pixels take the bits
      // of the first 64; the last few bytes are taken in the eight bytes ending with
      // the last one, the bytes before them masked out.
      const uint64_t bits = bits_at(byte);
      uint64_t head = ~uint64_t{0} << (lo & 7);  // the first word's mask, then none
      for (; byte + 7 < last; byte += 8) {
        apply_word<Op>(row, byte, bits & head);
        head = ~uint64_t{0};
      }
      const int at = last - 7;
      const int from = std::max(lo, 8 * byte) - 8 * at;  // 0 to 63
      const uint64_t mask = (~uint64_t{0} << from) & (~uint64_t{0} >> (63 - (hi - 8 * at)));
      apply_word<Op>(row, at, bits_at(at) & mask);
      return;
    }
  }
  // A row of fewer than eight bytes to the last pixel (or a big-endian machine): the
  // bits of each group of eight bytes, byte by byte.
  for (uint64_t head = ~uint64_t{0} << (lo & 7); byte <= last; byte += 8) {
    uint64_t w = bits_at(byte) & head;
    head = ~uint64_t{0};
    if (hi < 8 * byte + 63) w &= ~uint64_t{0} >> (8 * byte + 63 - hi);
    for (int k = 0; k < 8 && byte + k <= last; ++k)
      if (const auto b = static_cast<unsigned>((w >> (8 * k)) & 0xFFu))
        apply_bits<Op>(row[byte + k], b);
  }
}

// A flat line of one run, or two on neighbouring rows (|dy| <= 1 < |dx|, or a single
// pixel), as walk_rows draws it; false, drawing nothing, for any other line. The first
// run is (|dx| + 1) / 2 pixels long (the run arithmetic with one step across): most
// lines of a dense chart. The pattern stands the same along the whole line, its origin
// at the first end.
template <BitOp Op>
inline bool flat_runs(Painter& painter, uint8_t* const* rows, uint16_t pattern, const Segment& l) {
  const int dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  if (!(dy == 0 || ((dy == 1 || dy == -1) && dx != 0))) return false;
  const bool solid = pattern == kSolid;
  const int step = dx > 0 ? 1 : -1;
  const uint64_t repeated = row_sequence(pattern, step) * uint64_t{0x0001000100010001u};
  const int run = dy == 0 ? std::abs(dx) + 1 : (std::abs(dx) + 1) / 2;
  auto lay = [&](int lo, int hi, int y) {
    if (solid)
      painter.span(lo, hi, y);
    else
      pattern_row<Op>(rows[y], lo, hi, repeated, l.x1);
  };
  if (step > 0) {
    lay(l.x1, l.x1 + run - 1, l.y1);
    if (run <= dx) lay(l.x1 + run, l.x2, l.y2);
  } else {
    lay(l.x1 - run + 1, l.x1, l.y1);
    if (run <= -dx) lay(l.x2, l.x1 - run, l.y2);
  }
  return true;
}

// The walk of raster_line from (l.x1, l.y1) to (l.x2, l.y2), both inside the rows, in
// a 16-bit pattern starting at bit 15, done to `rows` as `Op` a run at a time; solid
// runs go through `painter` (whose rows they are). With skip_first the first pixel is
// stepped over and takes no pattern bit.
template <BitOp Op>
void walk_rows(Painter& painter, uint8_t* const* rows, uint16_t pattern, const Segment& l,
               bool skip_first);

extern template void walk_rows<BitOp::clear>(Painter&, uint8_t* const*, uint16_t, const Segment&,
                                             bool);
extern template void walk_rows<BitOp::set>(Painter&, uint8_t* const*, uint16_t, const Segment&,
                                           bool);
extern template void walk_rows<BitOp::invert>(Painter&, uint8_t* const*, uint16_t, const Segment&,
                                              bool);

}  // namespace raster
