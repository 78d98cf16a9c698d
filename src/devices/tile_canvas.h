// The tile canvas: the steep lines of a long batch in one colour and mode, gathered in
// tiles of eight rows by eight columns (one word each: byte i is the tile's row i) and
// put into the device's rows once at the end. A steep line's pixels fall in runs down
// a column, which touch one byte per row of the rows but one word per eight rows here.
// Setting and clearing pixels gives the same picture whatever order they come in, and
// so does inverting them (each pixel ends inverted as often as it was hit), so
// gathering the lines first changes no pixel: set and clear gather the union of their
// pixels, invert their sum modulo 2. The lines are walk_rows's (line_runs.h), which
// row_access_test.cpp compares with the plain pixel walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/bit_ops.h"
#include "devices/graphics.h"

namespace raster {

using one_bit::BitOp;
class Painter;

class TileCanvas {
 public:
  // Ready for lines inside `clip` (a box inside the display).
  void start(const Box& clip);

  // The pixels of the steep line l (|dy| > |dx|, both ends inside the clip box) as
  // walk_rows draws them, pattern starting at bit 15: inverted when Invert, else set.
  template <bool Invert>
  void steep_line(const Segment& l, uint16_t pattern);

  // Applies the gathered pixels to the rows as Op, 64 columns of eight rows at a time,
  // and clears the tiles for the next batch.
  template <BitOp Op>
  void put_into(uint8_t* const* rows);

 private:
  template <bool Invert>
  void lay(int x, int lo, int hi, uint64_t even, uint64_t odd);
  void set_pattern(uint16_t pattern);

  std::vector<uint64_t> tiles_;  // all clear between batches
  Box clip_;
  int b0_ = 0, g0_ = 0, stride_ = 0;
  uint32_t pattern_ = 0x10000;  // none yet
  unsigned down_ = 0, up_ = 0;
};

// A batch this long gathers its steep lines in the canvas: below it, putting the
// canvas into the rows costs more than it saves.
constexpr size_t kCanvasBatch = 32;

// The lines of fg_draw_lines, each clipped to `c` (inside the display), drawn with
// `painter` (on the device's rows): the steep ones gathered in the painter caches'
// canvas, the others walked straight into the rows.
void draw_lines_on_canvas(Painter& painter, const StyledLine* lines, size_t count, const Box& c);

}  // namespace raster
