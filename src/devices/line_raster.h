// The one line routine: every line, outline, arc piece and stamp is drawn by
// raster_line, so that line styles and joints live in one place.
#pragma once

#include <cstdint>

#include "devices/painter.h"

namespace raster {

// Bresenham walk from (l.x1, l.y1) to (l.x2, l.y2), both inside the painter's surface,
// in a 16-bit pattern starting at bit 15. With skip_first the first pixel is stepped
// over (it belongs to the previous piece of a polyline) and takes no pattern bit.
// On rows the walk is taken a run at a time (walk_rows, line_runs.cpp); the plain
// walk pixel by pixel (line_raster.cpp) is the form it must match.
void raster_line(Painter& painter, uint16_t pattern, const Segment& l, bool skip_first);

}  // namespace raster
