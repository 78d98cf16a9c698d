// The column canvas: the steep lines of a long batch in one colour and mode, gathered
// column by column (64 rows of a pixel column in one word) and put into the device's
// rows once at the end. A steep line's pixels fall in runs down a column; a run takes
// a few words here instead of a byte in every row it crosses, and a dashed run takes
// its pattern a word at a time too. Setting and clearing pixels gives the same picture
// whatever order they come in, and so does inverting them (each pixel ends inverted as
// often as it was hit), so gathering the lines first changes no pixel: set and clear
// gather the union of their pixels, invert their sum modulo 2. The lines are
// walk_rows's (line_runs.h), which row_access_test.cpp compares with the plain pixel
// walk.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/bit_ops.h"
#include "devices/graphics.h"

namespace raster {

using one_bit::BitOp;
class Painter;

// The pixels a line draws along one pixel column or row in the pattern of `style`,
// its first end taking pattern bit 15: bit j is set when the pixel at place j modulo
// 64 along the column or row is drawn, for a line from place `first` toward higher
// places when `increasing`, else toward lower ones. The pattern repeats every 16
// places, so the word serves every 64 places of the run. Lines along a column or a row
// (no step across) draw exactly these pixels from end to end.
uint64_t run_pattern(int first, bool increasing, LineStyle style);

class ColumnCanvas {
 public:
  // Ready for lines inside `clip` (a box inside the display).
  void start(const Box& clip);

  // The pixels of the steep line l (|dy| > |dx|, both ends inside the clip box) as
  // walk_rows draws them in the pattern of `style` (style_mask), starting at bit 15:
  // inverted when Invert, else set.
  template <bool Invert>
  [[gnu::always_inline]] inline void steep_line(const Segment& l, LineStyle style);

  // Applies the gathered pixels to the rows as Op, eight columns by eight rows at a
  // time, and clears the canvas for the next batch.
  template <BitOp Op>
  void put_into(uint8_t* const* rows);

 private:
  template <bool Invert>
  [[gnu::always_inline]] inline void lay(int x, int lo, int hi, uint64_t bits);

  std::vector<uint64_t> words_;  // column by column; all clear between batches
  Box clip_;
  int x0_ = 0, y0_ = 0;  // the first column (a multiple of 8) and row (of 64)
  int height_ = 0;       // words a column
  // The columns laid since the last put_into (none when low > high).
  int low_x_ = INT_MAX, high_x_ = INT_MIN;
};

// A batch this long gathers its steep lines in the canvas: below it, putting the
// canvas into the rows costs more than it saves.
constexpr size_t kCanvasBatch = 32;

// The lines of fg_draw_lines, each clipped to `c` (inside the display), drawn with
// `painter` (on the device's rows): the steep ones gathered in the painter caches'
// canvas, the others walked straight into the rows.
void draw_lines_on_canvas(Painter& painter, const StyledLine* lines, size_t count, const Box& c);

}  // namespace raster
