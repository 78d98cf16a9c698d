// The clipper: clip_line (declared in graphics.h).
#include <cstdint>

#include "devices/graphics.h"
#include "devices/painter.h"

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
    return c.contains(x, y);
  };
  return clip_end(x1, y1) && clip_end(x2, y2);
}

bool in_short_range(int64_t v) {
  return v >= -32768 && v <= 32767;
}

}  // namespace

bool clip_line(Segment& line, const Box& clip_box) {
  const Box c = raster::normalized(clip_box);
  // Both ends inside: nothing to move (the crossings below would leave them as they are).
  if (c.contains(line.x1, line.y1) && c.contains(line.x2, line.y2)) return true;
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
