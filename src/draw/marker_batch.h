// Markers kept back and put down together. In 2-D on a device whose rows are set
// directly, every marker sets pixels to the foreground, so the markers of a series
// list leave the same picture in any order, and a place needs its shape only once. A
// marker whose shape is known to be the same wherever it lies whole inside the clip
// box is only noted at its place, in a bitmap of places kept for each shape; flush()
// puts each shape down at all its places a row of places at a time. Other markers are
// drawn at once. drawers_test.cpp compares charts drawn this way with their markers
// drawn one by one.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include "devices/canvas.h"
#include "devices/graphics.h"
#include "devices/stamp.h"
#include "layout/chart.h"
#include "layout/scales.h"

// v truncated toward zero, or INT_MIN when that lies outside the int range or v is NaN.
inline int truncate_or_lowest(float v) {
#ifdef __SSE__
  return _mm_cvtt_ss2si(_mm_set_ss(v));  // INT_MIN for every such v
#else
  return v > -2147483904.0f && v < 2147483648.0f ? static_cast<int>(v) : INT_MIN;
#endif
}

class MarkerBatch {
 public:
  MarkerBatch(Canvas& canvas, const Chart& chart);
  MarkerBatch(const MarkerBatch&) = delete;
  MarkerBatch& operator=(const MarkerBatch&) = delete;
  ~MarkerBatch() { flush(); }

  // Markers can be kept back: a 2-D chart on a device with rows, nothing recorded.
  // Otherwise add() draws each marker at once. Between add and flush the caller may
  // draw only in the foreground in replace mode (lines, markers).
  bool ready() const { return ready_; }

  // draw_marker(chart, x, y, shade), perhaps kept back.
  void add(int x, int y, int shade);

  // The shape of each shade index for keep_run(): one that can be kept back, or -1.
  int shape_of(int shade) const {
    return static_cast<unsigned>(shade) < kShades ? shade_shape_[shade] : -1;
  }
  // How many points from the one of n on (n, n + 1, ...: whole numbers, as x grows)
  // fall in one pixel column where keep_run() may keep their markers back, at most
  // `count`.
  size_t column_run(double n, size_t count) {
    if (!(n >= column_.first && n <= column_.last) && !find_column(n)) return 0;
    // Inside a column's points n is less than 2^52 either way: whole when its integer is.
    if (static_cast<double>(static_cast<int64_t>(n)) != n) return 1;
    const double room = column_.last - n + 1;
    return room < static_cast<double>(count) ? static_cast<size_t>(room) : count;
  }
  // The markers that draw_chart_marker draws for the points of a column_run, heights
  // cells[0], cells[stride], ..., shapes[0], shapes[1], ... (shape_of), kept back from
  // the first on: how many were. The one after them (if any) cannot be kept back
  // without its point being made: draw it through add.
  size_t keep_run(const float* cells, size_t stride, const int* shapes, size_t count) {
    // The same float steps as map_to_device, each value read once.
    const float miny = chart_.doc.MINY, scale = chart_.y_pixels_per_unit;
    const auto y1 = static_cast<float>(chart_.plot_box.y1);
    const float low = column_.low, above = column_.above;
    const size_t word = column_.word, words = words_;
    const uint64_t bit = column_.bit;
    uint64_t* const* places = places_;
    size_t i = 0;
    for (; i < count; ++i, cells += stride) {
      const int k = shapes[i];
      if (k < 0) break;
      const float device_y = (*cells - miny) * scale + y1;
      // The pixel row is device_y truncated toward zero: inside the rows of the
      // column exactly when device_y lies from `low` to just below `above` (NaN never).
      if (!(device_y >= low && device_y < above)) break;
      places[k][static_cast<size_t>(static_cast<int>(device_y)) * words + word] |= bit;
    }
    if (i != 0) kept_ = true;
    return i;
  }

  // Where the markers of a shade index are kept by keep_rows (null: they cannot be).
  using Places = uint64_t*;
  Places places_of(int shade) const {
    const int k = shape_of(shade);
    return k < 0 ? nullptr : places_[k];
  }
  // keep_run() over the cells of consecutive rows of a table, all of whose points
  // lie in the column of the last column_run: row k's cells are cells[k * pitch + j],
  // kept in places[j] (places_of), up to cell `last` of row rows - 1. From row k, cell
  // j on (j == width: the next row's first), up to a cell whose marker cannot be kept
  // back without its point being made: false with k and j at it. True at the end.
  bool keep_rows(const float* cells, size_t pitch, size_t width, const Places* places, size_t rows,
                 size_t last, size_t& k, size_t& j);

  // Puts down the kept-back markers.
  void flush();

 private:
  static constexpr int kShapes = 8;
  static constexpr unsigned kShades = 64;  // shade indexes looked up in a table

  struct Shape {
    bool usable = false;           // its pixels are known the same wherever it lies whole
    raster::Stamp stamp;           // its pixels around the origin
    Box reach;                     // the box its lines' ends or corners reach from the centre
    std::vector<uint64_t> places;  // a bit for each pixel of the display, row by row
  };

  void make_shape(long long k);
  void mark(Shape& shape, int x, int y) {
    const size_t at = static_cast<size_t>(x);
    shape.places[static_cast<size_t>(y) * words_ + (at >> 6)] |= uint64_t{1} << (at & 63);
    kept_ = true;
  }
  void put_down(Shape& shape, uint8_t* const* rows, one_bit::BitOp op);
  bool find_column(double n);
  int marker_x(double n) const;

  Canvas& canvas_;
  const Chart& chart_;
  bool ready_ = false;
  bool columns_ = false;  // x grows with n: column_run() may find runs of one column
  Box clip_;              // the outer plot box cut to the display
  Box display_;
  size_t words_ = 0;  // words of places in a row
  Shape shapes_[kShapes];
  uint64_t* places_[kShapes] = {};  // each shape's places (null: not usable)
  bool kept_ = false;               // some place holds a bit
  Box whole_;                 // centres where every usable shape lies whole inside the clip box
  int shade_shape_[kShades];  // usable shape of a shade index, or -1

  // keep_run(): the points from n = first to last, all in pixel column x, and the rows of
  // that column where every usable shape lies whole.
  struct Column {
    double first = 1, last = 0;  // none
    int x = 0;
    // The least row's lowest height (above -1 for row 0, whose heights truncate to 0
    // from there), and the row just above the highest.
    float low = 0, above = 0;
    size_t word = 0;   // the word of places holding column x
    uint64_t bit = 0;  // and its bit there
  };
  Column column_;
};
