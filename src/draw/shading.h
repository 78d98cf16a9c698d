// Shading: markers, bars with hatch patterns and their 3-D depth edges.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/canvas.h"
#include "devices/graphics.h"
#include "layout/chart.h"
#include "layout/scales.h"

// Hatch pattern k (0..7): byte (x mod 8) is the column, bit 0x80 >> (y mod 8) the pixel.
extern const unsigned char HATCH_PATTERNS[8][8];

// The marker of a shade index centred on a device point (nothing when the centre lies
// outside the outer plot box).
void draw_marker(Canvas& canvas, const Chart& chart, int x, int y, int shade);
void draw_chart_marker(Canvas& canvas, const Chart& chart, float x, float y, int shade);

// The marker a shade index draws: a shape 0 to 7 (6 the ellipse, the others lines),
// the 2x2 dot, or none.
constexpr long long MARKER_DOT = -1, MARKER_NONE = -2, MARKER_ELLIPSE = 6;
long long marker_shape(int shade);
// The lines of shape k (not the ellipse) centred on x, y, appended to `lines` (six
// at most), and the ellipse centred on x, y.
void add_marker_lines(Canvas& canvas, int x, int y, long long k, StyledLine* lines, int& n);
EllipseArc marker_ellipse(Canvas& canvas, int x, int y);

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

  // The bars of a grouped table in 3-D: true when the bar that add() would get for
  // the point (n, v, 1) (x the float of n, one unit wide, standing on 0) is known to
  // change no pixel, so that it may be passed over. Such a bar is narrow, stands on
  // the zero level and is at most as high as its pixel column has been checked: all
  // that any bar up to that height would draw (its block, upright edges, slanted
  // edges and side face seed) is foreground or kept back already, and nothing drawn
  // between add and flush clears a pixel. False tells nothing (add it). Call
  // start_unchanged_tests() first: when that is false, so is every answer.
  bool start_unchanged_tests();
  bool changes_nothing(double n, float v) {
    if (!unchanged_ready_) return false;
    if (!(n >= column_.first && n <= column_.last) && !find_column(n)) return false;
    if (!(v >= 0)) return false;
    float device_x, device_y;
    map_to_device(chart_, 0.0f, v, device_x, device_y);
    const int h = to_pixel(device_y);
    if (h > column_.checked && !check_column(h)) return false;
    // Up to v the bars of the column are checked (higher values stand higher); -0,
    // whose bits stand above every positive float's, sets no limit.
    if (rising_ && h >= y0_ && !std::signbit(v))
      column_.passing = std::max(column_.passing, bits_of(v));
    return true;
  }
  // How many of `count` bars, the first for the point (n, *cells, 1), the next for
  // (n + 1, cells[stride], 1) and so on, change nothing, counted from the first: those
  // of the column of n no higher than a bar of it found to change nothing.
  size_t unchanged_run(double n, const float* cells, size_t stride, size_t count) const {
    if (!(n >= column_.first && n <= column_.last) || n != std::floor(n)) return 0;
    const double room = column_.last - n + 1;
    const size_t end = room < static_cast<double>(count) ? static_cast<size_t>(room) : count;
    // Of a float at least +0 the bits order as the values; -0, negatives and NaNs with
    // their sign bit set stand above every limit.
    const int64_t limit = column_.passing;
    size_t i = 0;
    for (; i < end; ++i, cells += stride)
      if (bits_of(*cells) > limit) break;
    return i;
  }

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

  // changes_nothing: the pixel column of the bars with x from `first` to `last` (all
  // narrow, of column `x`), and the height up to which its bars change nothing.
  struct NarrowColumn {
    double first = 1, last = 0;  // none
    int x = 0;
    int checked = 0;
    int64_t passing = -1;  // bars up to the float of these bits change nothing
  };
  static int64_t bits_of(float v) { return std::bit_cast<uint32_t>(v); }
  // Rows y0 + from to h + to of column x + dx, for a bar of height h: what the bars of
  // a column up to height h draw.
  struct ColumnPart {
    int dx, from, to;
  };
  bool find_column(double n);
  bool check_column(int h);
  bool foreground(int x, int y1, int y2) const;
  int bar_x1(double n) const;
  int bar_x2(double n) const;
  bool unchanged_ready_ = false;
  bool rising_ = false;  // a higher value maps to a bar at least as high
  NarrowColumn column_;
  int y0_ = 0;                        // the zero level, cut to the plot box
  int highest_ = 0;                   // the highest bar that may be checked
  int depth_x_ = 0;                   // the depth edges' reach across
  uint32_t flushes_ = 0;              // flushes so far: a column's check counts until the next
  std::vector<int> checked_;          // by column of display_: height checked, and
  std::vector<uint32_t> checked_at_;  // the flush count it holds for
  std::vector<ColumnPart> parts_;
  uint8_t* const* rows_ = nullptr;
};
