// BarBatch::changes_nothing: in a long 3-D bar chart most narrow bars fall in a pixel
// column whose lower part is solid already, so drawing them sets no pixel. A column is
// checked once against the picture (and the kept-back columns) up to a height; every
// later bar of the column up to that height is then passed over without being drawn.
// drawers_test.cpp compares long grouped tables drawn this way with their bars drawn
// one by one.
#include <algorithm>
#include <climits>
#include <cmath>

#include "devices/line_raster.h"
#include "devices/painter.h"
#include "draw/column_run.h"
#include "draw/shading.h"
#include "layout/chart_lines.h"
#include "platform/numeric.h"

// The pixel columns of the bar's two sides, as add() gets them from draw_bars: the
// float of n, then n - 1/2 and n + 1/2 in double narrowed to float, mapped, truncated.
int BarBatch::bar_x1(double n) const {
  const float x = static_cast<float>(n);
  float device_x, device_y;
  map_to_device(chart_, narrow_to_float(x - 0.5), 0.0f, device_x, device_y);
  return to_pixel(device_x);
}

int BarBatch::bar_x2(double n) const {
  const float x = static_cast<float>(n);
  float device_x, device_y;
  map_to_device(chart_, narrow_to_float(x + 0.5), 0.0f, device_x, device_y);
  return to_pixel(device_x);
}

bool BarBatch::start_unchanged_tests() {
  unchanged_ready_ = false;
  column_ = NarrowColumn{};
  const Box& d = canvas_.displaybox();
  const Box& plot = chart_.plot_box;
  const Box& outer = chart_.outer_plot_box;
  const int dx = canvas_.charbox().width(), dy = canvas_.charbox().height() / 2;
  // Only where add() keeps narrow 3-D bars back (add_narrow_3d), on a device whose
  // rows are read and set directly; the columns are found by stepping x, which needs
  // a scale that grows to the right.
  if (chart_.doc.THREED == 0 || canvas_.device() == nullptr || canvas_.recording() ||
      canvas_.device()->text_cells() != nullptr || dx < 0 || dy < 0 || dx > 63 || dy > 63 ||
      !(chart_.x_pixels_per_unit > 0) || !std::isfinite(chart_.x_pixels_per_unit) ||
      !std::isfinite(chart_.doc.MINX))
    return false;
  rows_ = raster::device_rows();
  if (rows_ == nullptr ||
      one_bit::bit_op(canvas_.foreground(), PixelMode::replace, canvas_.background(),
                      canvas_.foreground()) != one_bit::BitOp::set)
    return false;
  float device_x, device_y;
  map_to_device(chart_, 0.0f, 0.0f, device_x, device_y);
  rising_ = chart_.y_pixels_per_unit > 0 && std::isfinite(chart_.y_pixels_per_unit) &&
            std::isfinite(chart_.doc.MINY);
  y0_ = std::max(to_pixel(device_y), plot.y1);
  highest_ = std::min({plot.y2, d.y2, std::min(outer.y2, d.y2) - dy});
  if (y0_ < d.y1 || y0_ > highest_) return false;
  depth_x_ = dx;

  // The slanted edge drawn from the origin, as add_narrow_3d draws each (solid, never
  // clipped): its rows in each of its columns, which must run without a gap.
  uint8_t bytes[64][8] = {};
  uint8_t* scratch[64];
  for (int r = 0; r < 64; ++r) scratch[r] = bytes[r];
  {
    raster::Painter painter(scratch, one_bit::BitOp::set);
    raster_line(painter, raster::style_mask(line_style_for_shade(0)), Segment{0, 0, dx, dy}, false);
  }
  parts_.clear();
  parts_.push_back({0, 0, 0});  // the block
  for (int k = 0; k <= dx; ++k) {
    int lo = 64, hi = -1;
    for (int r = 0; r <= dy; ++r)
      if (one_bit::bit_at(bytes[r], k)) {
        if (hi >= 0 && r != hi + 1) return false;
        lo = std::min(lo, r);
        hi = r;
      }
    if (hi < 0) return false;
    parts_.push_back({k, lo, hi});  // the slanted edges of every height up to h
  }
  // The side faces' seeds, one pixel right of the block and one below its top, for
  // the heights whose seed lies inside the face (see shade_box).
  if (dx > 0) parts_.push_back({1, dy / dx + 1, -1});
  parts_.push_back({dx, dy, dy});  // the back edge of the side face
  // Rows that another part of the column checks already need no second look.
  auto within = [](const ColumnPart& a, const ColumnPart& b) {
    return a.dx == b.dx && a.from >= b.from && a.to <= b.to;
  };
  for (size_t i = 0; i < parts_.size();) {
    bool covered = false;
    for (size_t j = 0; j < parts_.size() && !covered; ++j)
      covered = j != i && within(parts_[i], parts_[j]) &&
                (!within(parts_[j], parts_[i]) || j < i);  // of two equal parts keep one
    if (covered)
      parts_.erase(parts_.begin() + static_cast<long>(i));
    else
      ++i;
  }
  unchanged_ready_ = true;
  return true;
}

bool BarBatch::find_column(double n) {
  column_ = NarrowColumn{};
  const Box& d = canvas_.displaybox();
  const Box& plot = chart_.plot_box;
  const Box& outer = chart_.outer_plot_box;
  const int x = bar_x1(n);
  // A narrow bar of one pixel column, which add_narrow_3d keeps back.
  if (bar_x2(n) != x || x < plot.x1 || x > plot.x2 || x < d.x1 ||
      x > std::min(outer.x2, d.x2) - depth_x_)
    return false;
  // Every bar further right up to the last one whose right side maps to x is of this
  // column too (both sides grow with n).
  const double last = last_place_in_column(n, x, [this](double m) { return bar_x2(m); });
  column_.first = n;
  column_.last = last;
  column_.x = x;
  column_.checked = INT_MIN;
  if (display_ == d) {
    const size_t i = static_cast<size_t>(x - d.x1);
    if (checked_at_[i] == flushes_) column_.checked = checked_[i];
  }
  return true;
}

// Raises the column's checked height to h when everything the column's bars up to h
// would draw is foreground or kept back already.
bool BarBatch::check_column(int h) {
  if (h < y0_) return true;  // cut away whole by the plot box: draws nothing
  const Box& d = canvas_.displaybox();
  if (h > highest_ || !(display_ == d)) return false;
  const int from = column_.checked < y0_ ? INT_MIN : column_.checked;
  for (const ColumnPart& part : parts_) {
    const int x = column_.x + part.dx;
    const int low =
        from == INT_MIN ? y0_ + part.from : std::max(y0_ + part.from, from + part.to + 1);
    if (!foreground(x, low, h + part.to)) return false;
  }
  column_.checked = h;
  const size_t i = static_cast<size_t>(column_.x - d.x1);
  checked_[i] = h;
  checked_at_[i] = flushes_;
  return true;
}

// Rows y1..y2 of column x are all foreground, set or kept back.
bool BarBatch::foreground(int x, int y1, int y2) const {
  const size_t i = static_cast<size_t>(x - display_.x1);
  const int kept_low = low_[i], kept_high = high_[i];
  for (int y = y1; y <= y2; ++y) {
    if (y >= kept_low && y <= kept_high) {
      y = kept_high;
      continue;
    }
    if (!one_bit::bit_at(rows_[y], x)) return false;
  }
  return true;
}
