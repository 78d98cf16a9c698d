// What the drawing routines keep from one call to the next, gathered in one object
// that lives in fg_graphics.caches: made on first use, dropped when a device is
// installed or shut down, so that nothing a device left behind reaches the next one.
// Each part is a cache or scratch space only: keeping or dropping it changes no pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/column_canvas.h"
#include "devices/graphics.h"
#include "devices/stamp.h"

namespace raster {

// Where a line pattern draws within a group of 16 pixels, for each of its 16 turns:
// spot[r] lists, in order, the pixels j of a group that are drawn when the group's
// first pixel takes pattern bit 15 - r.
struct PatternSpots {
  unsigned pattern = 0x10000;  // none yet
  int count = 0;               // drawn pixels in a group, the same for every turn
  uint8_t spot[16][16] = {};
};

// The spots of every line style's pattern, each made when first needed (a series
// whose points have shades of their own changes the style at every segment), and of
// the last other pattern.
struct PatternSpotTables {
  PatternSpots style[9];
  PatternSpots other;
  PatternSpots* last = nullptr;  // the table used last
};

// The device's rows, gathered for the display box `box` (see device_rows()).
struct DeviceRows {
  std::vector<uint8_t*> rows;
  bool known = false;
  uint8_t* const* table = nullptr;  // rows.data(), or null for a device without rows
  Box box;
};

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

// The corners of the last ellipse arc, from its centre: they depend only on the radii,
// the angles and the number of pieces, and markers draw the same arc at many places.
struct ArcOffsets {
  double rx = -1, ry = -1;
  int start_angle = 0, pieces = 0;
  int64_t sweep = -1;
  std::vector<double> dx, dy;
};

}  // namespace raster

struct PainterCaches {
  raster::DeviceRows device_rows;
  raster::PatternSpotTables spots;  // line patterns' spots (line_runs.cpp)
  raster::LineStamps line_stamps;   // the last few markers drawn with lines
  raster::ArcStamp arc_stamp;       // the last arc drawn through a stamp
  raster::ColumnCanvas canvas;      // the steep lines of long batches
  raster::FillMarks fill_marks;     // flood fills
  raster::ArcOffsets arc_offsets;   // the last ellipse arc's corners
};

namespace raster {

// The running device's caches, made when first asked for.
inline PainterCaches& painter_caches() {
  if (!fg_graphics.caches) fg_graphics.caches.reset(new PainterCaches);
  return *fg_graphics.caches;
}

}  // namespace raster
