#include "devices/stamp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "devices/line_raster.h"
#include "devices/painter.h"

namespace raster {

Stamp::Stamp() {
  for (int r = 0; r < 64; ++r) rows_[r] = bytes_[r];
}

void Stamp::begin() {
  std::memset(bytes_, 0, sizeof bytes_);
}

void Stamp::keep() {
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

void Stamp::put(BitOp op, uint8_t* const* rows, int x, int y) const {
  with_op(op, [&]<BitOp Op>() { put_as<Op>(rows, x, y); });
}

template <BitOp Op>
void Stamp::put_as(uint8_t* const* rows, int x, int y) const {
  const int left = x - kOrigin + x_lo_;  // the column of bit x_lo_, inside the display
  const int byte = left >> 3, shift = left & 7;
  const int bytes = (shift + width_ + 7) >> 3;  // the bytes a row's bits fall in
  for (int r = y_lo_; r <= y_hi_; ++r) {
    const uint64_t m = bits_[r] >> x_lo_;
    if (m == 0) continue;
    uint8_t* row = rows[y - kOrigin + r] + byte;
    const uint64_t low = m << shift;
    for (int i = 0; i < std::min(bytes, 8); ++i)
      if (const auto b = static_cast<unsigned>((low >> (8 * i)) & 0xFF)) apply_bits<Op>(row[i], b);
    if (bytes > 8) {
      if (const auto b = static_cast<unsigned>(m >> (64 - shift))) apply_bits<Op>(row[8], b);
    }
  }
}

// The kept stamp of a shape that is not the one used last, looked for from there on
// (markers that take turns are found at the first look); else the entry after the one
// used last is drawn again for it.
[[gnu::noinline]] LineStamp& other_line_stamp(LineStamps& stamps, const LineStamp::Key& key) {
  constexpr size_t kMask = LineStamps::kKept - 1;
  const size_t last = stamps.last;
  for (size_t k = 1; k < LineStamps::kKept; ++k) {
    LineStamp& entry = stamps.kept[(last + k) & kMask];
    if (entry.kept == key) {
      stamps.last = (last + k) & kMask;
      return entry;
    }
  }
  stamps.last = (last + 1) & kMask;
  LineStamp& cache = stamps.kept[stamps.last];
  cache.stamp.begin();
  {
    Painter scratch(cache.stamp.scratch(), key.gather);
    for (size_t i = 0; i < key.count; ++i) {
      const int* d = &key.v[5 * i];
      const Segment moved = {d[0] + Stamp::kOrigin, d[1] + Stamp::kOrigin, d[2] + Stamp::kOrigin,
                             d[3] + Stamp::kOrigin};
      raster_line(scratch, static_cast<uint16_t>(d[4]), moved, false);
    }
  }
  cache.stamp.keep();
  cache.kept = key;
  return cache;
}

bool draw_lines_stamped(const Painter& painter, const StyledLine* lines, size_t count,
                        const Box& c) {
  LineStamps& stamps = painter_caches().line_stamps;
  const int ox = lines[0].line.x1, oy = lines[0].line.y1;
  LineStamp::Key key;
  key.count = count;
  key.gather = gathering(painter.op());
  for (size_t i = 0; i < count; ++i) {
    const Segment& l = lines[i].line;
    if (!c.contains(l.x1, l.y1) || !c.contains(l.x2, l.y2)) return false;
    // Rows start at (0, 0) (see device_rows), so points inside the clip box are
    // nonnegative ints and their differences fit an int.
    const int d[4] = {l.x1 - ox, l.y1 - oy, l.x2 - ox, l.y2 - oy};
    for (int j = 0; j < 4; ++j) {
      // Within the reach either way: one unsigned comparison.
      if (static_cast<unsigned>(d[j]) + Stamp::kReach > 2u * Stamp::kReach) return false;
      key.v[5 * i + static_cast<size_t>(j)] = d[j];
    }
    key.v[5 * i + 4] = style_mask(lines[i].line_style);
  }
  LineStamp* cache = &stamps.kept[stamps.last];
  if (!(key == cache->kept)) cache = &other_line_stamp(stamps, key);
  cache->stamp.put(painter.op(), painter.rows(), ox, oy);
  return true;
}

}  // namespace raster
