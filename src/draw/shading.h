// Shading: markers, bars with hatch patterns and their 3-D depth edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/canvas.h"
#include "devices/graphics.h"
#include "layout/chart.h"

// Hatch pattern k (0..7): byte (x mod 8) is the column, bit 0x80 >> (y mod 8) the pixel.
extern const unsigned char HATCH_PATTERNS[8][8];

// The marker of a shade index centred on a device point (nothing when the centre lies
// outside the outer plot box).
void draw_marker(Canvas& canvas, const Chart& chart, int x, int y, int shade);
void draw_chart_marker(Canvas& canvas, const Chart& chart, float x, float y, int shade);

// One bar: cut to the plot box (in place), cleared, filled/hatched, outlined, and in
// 3-D given depth edges and a filled side face.
void shade_box(Canvas& canvas, const Chart& chart, Box& box, int shade);
void shade_chart_box(Canvas& canvas, const Chart& chart, float x1, float y1, float x2, float y2,
                     int shade);

// Bars drawn one after another with shade_chart_box, where a bar that shade box would
// make a solid block in the foreground (at most two pixels wide after the cut: its
// outline covers it whole) is kept back and merged with the kept-back bars of its
// pixel column, each column then filled once; in 3-D its upright depth edges are kept
// back too, and its side face filled only when the fill's seed is not foreground yet
// (after the kept-back columns). Everything else is drawn at once, after the
// kept-back bars. Between add and flush the caller may draw only in the foreground in
// replace mode (lines, markers, text): such pixels are the same in any order. The
// picture after flush is the one shade_chart_box would have drawn.
class BarBatch {
 public:
  BarBatch(Canvas& canvas, const Chart& chart) : canvas_(canvas), chart_(chart) {}
  BarBatch(const BarBatch&) = delete;
  BarBatch& operator=(const BarBatch&) = delete;
  ~BarBatch() { flush(); }

  // shade_chart_box, perhaps kept back.
  void add(float x1, float y1, float x2, float y2, int shade);
  // Draws the kept-back bars.
  void flush();

 private:
  void keep(int x, int y1, int y2);
  void fill(int x);
  void fill_kept();  // the kept-back columns, keeping what is known of the edges
  // Columns made ready for the display `d` (after a flush).
  void start_columns(const Box& d);
  // add in 3-D for the device box `box`: true when it is drawn or kept back.
  bool add_3d(Box box);
  bool add_narrow_3d(const Box& b);

  Canvas& canvas_;
  const Chart& chart_;
  Box display_{0, 0, -1, -1};    // the display the columns below were made for (none yet)
  std::vector<int> low_, high_;  // kept-back rows of each column, none when low > high
  std::vector<int> pending_;     // columns holding kept-back rows
  // A bit for each pixel of the display: a 3-D bar's slanted depth edge was drawn
  // from there since the last flush (nothing drawn since can have cleared it); and the
  // words holding such bits.
  std::vector<uint64_t> edge_starts_;
  std::vector<size_t> marked_words_;
};
