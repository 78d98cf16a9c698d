#include "devices/line_raster.h"

#include <algorithm>
#include <cstdlib>

#include "devices/line_runs.h"

namespace raster {

namespace {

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

}  // namespace

void raster_line(Painter& painter, uint16_t pattern, const Segment& l, bool skip_first) {
  // Solid level and upright lines are runs: the walk below would visit the same
  // pixels one by one.
  if (pattern == kSolid && (l.y1 == l.y2 || l.x1 == l.x2)) {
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
    with_op(painter.op(),
            [&]<BitOp Op>() { walk_rows<Op>(painter, rows, pattern, l, skip_first); });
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
      if (pattern == kSolid) {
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

}  // namespace raster
