// Lines drawn straight into a device's rows a run at a time: the fast path of
// raster_line (line_raster.cpp holds the plain pixel walk it must match). A steep line
// steps y at every pixel and x now and then, so its pixels come in runs down a
// column, and a flat line's in runs along a row. LineRuns works out the length of each
// run from the walk's error term instead of stepping through it; the runs are the
// walk's pixels exactly, in its order. Used by walk_rows here and by the tile canvas.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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
