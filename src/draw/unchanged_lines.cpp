#include "draw/unchanged_lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "devices/bit_ops.h"
#include "devices/column_canvas.h"
#include "devices/painter.h"

UnchangedLines::UnchangedLines(Canvas& canvas, const Chart& chart) : to_device_(chart) {
  const Box& d = canvas.displaybox();
  // The rows are read by the display's own columns and rows, which start at 0.
  if (d.x1 != 0 || d.y1 != 0 || chart.doc.THREED != 0 || canvas.device() == nullptr ||
      canvas.recording() || canvas.device()->text_cells() != nullptr ||
      !raster::cut_to_display(chart.outer_plot_box, clip_))
    return;
  if (one_bit::bit_op(canvas.foreground(), PixelMode::replace, canvas.background(),
                      canvas.foreground()) != one_bit::BitOp::set)
    return;
  display_ = d;
  // A word to spare past the longest line, always clear, ends every run.
  bits_.assign(static_cast<size_t>(std::max(d.width(), d.height())) / 64 + 2, 0);
  unread_.assign(bits_.size(), 0);
  rows_ = raster::device_rows();
  // A box lies on the display, from 0 to its width or height; a place below -1 or at
  // the width or height or beyond is in none.
  const ChartToDevice to_device(chart);
  cells_apart_ = true;
  for (const float marker : {MISSING_VALUE, OMIT_VALUE}) {
    const ChartToDevice::Exact at = to_device.exact(marker, marker);
    if (!(at.x < -1 || at.x >= static_cast<float>(d.width())) ||
        !(at.y < -1 || at.y >= static_cast<float>(d.height())))
      cells_apart_ = false;
  }
}

void UnchangedLines::forget() {
  kept_ = Kept::none;
  off_ = 0;
  passed_ = 0;
  run_low_ = 1, run_high_ = 0;
  box_ = Bounds{};
  ++box_number_;
}

bool UnchangedLines::covers(DevicePoint a, DevicePoint b) {
  if (!along(a, b)) return false;
  const int pa = place(a), pb = place(b);
  const int low = std::min(pa, pb), high = std::max(pa, pb);
  if (low < 0 || high >= length_) return false;
  const auto first = static_cast<size_t>(low) >> 6, last = static_cast<size_t>(high) >> 6;
  for (size_t w = first; w <= last; ++w) {
    uint64_t mask = ~uint64_t{0};
    if (w == first) mask &= ~uint64_t{0} << (low & 63);
    if (w == last) mask &= ~uint64_t{0} >> (63 - (high & 63));
    if ((word(w) & mask) != mask) return false;
  }
  return true;
}

bool UnchangedLines::take(Kept kept, int at) {
  forget();
  const int across = kept == Kept::column ? display_.width() : display_.height();
  if (at < 0 || at >= across) return false;
  kept_ = kept;
  at_ = at;
  length_ = kept == Kept::column ? display_.height() : display_.width();
  std::fill(bits_.begin(), bits_.end(), 0);
  // The picture's words are read when first looked at: a kept line is often left
  // after a few lines, having needed only a word or two.
  const size_t words = (static_cast<size_t>(length_) + 63) / 64;
  std::fill(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(words), 1);
  std::fill(unread_.begin() + static_cast<std::ptrdiff_t>(words), unread_.end(), 0);
  return true;
}

uint64_t UnchangedLines::read_word(size_t w) const {
  uint64_t word = 0;
  const int from = static_cast<int>(w * 64), to = std::min(length_, from + 64) - 1;
  if (kept_ == Kept::column) {
    // Only the clip box's rows: lines are noted only inside it, and a run that stops
    // at its edge only costs a line drawn.
    if (at_ < clip_.x1 || at_ > clip_.x2) return 0;
    const size_t byte = static_cast<size_t>(at_) >> 3;
    const unsigned shift = static_cast<unsigned>(at_) & 7u;
    const int low = std::max(from, clip_.y1), high = std::min(to, clip_.y2);
    uint8_t* const* row = rows_ + low;
    for (unsigned j = static_cast<unsigned>(low) & 63u, end = j + static_cast<unsigned>(high - low);
         j <= end && low <= high; ++j, ++row)
      word |= static_cast<uint64_t>(((*row)[byte] >> shift) & 1u) << j;
  } else {
    // A row's bytes hold eight pixels each, the leftmost in the lowest bit.
    const uint8_t* row = rows_[at_];
    int x = from;
    for (; x + 7 <= to; x += 8) word |= static_cast<uint64_t>(row[x >> 3]) << (x & 63);
    for (; x <= to; ++x) word |= static_cast<uint64_t>((row[x >> 3] >> (x & 7)) & 1u) << (x & 63);
  }
  return word;
}

void UnchangedLines::lay(DevicePoint a, DevicePoint b, LineStyle style) {
  // Only a line inside the clip box is drawn whole, from the first end's pattern bit.
  if (!clip_.contains(a.x, a.y) || !clip_.contains(b.x, b.y)) return;
  const int pa = place(a), pb = place(b);
  const uint64_t pattern = raster::run_pattern(pa, pb > pa, style);
  const int low = std::min(pa, pb), high = std::max(pa, pb);
  const auto first = static_cast<size_t>(low) >> 6, last = static_cast<size_t>(high) >> 6;
  for (size_t w = first; w <= last; ++w) {
    uint64_t mask = ~uint64_t{0};
    if (w == first) mask &= ~uint64_t{0} << (low & 63);
    if (w == last) mask &= ~uint64_t{0} >> (63 - (high & 63));
    bits_[w] |= pattern & mask;
  }
  grow_box(low, high, pb);
}

void UnchangedLines::grow_box(int low_laid, int high_laid, int p) {
  // The lowest set place of the run through set place q, and the highest.
  auto low_end = [this](int q) {
    auto w = static_cast<size_t>(q) >> 6;
    uint64_t clear = ~word(w) & (~uint64_t{0} >> (63 - (q & 63)));
    while (clear == 0 && w > 0) clear = ~word(--w);
    return clear == 0 ? 0 : static_cast<int>(w * 64) + 64 - std::countl_zero(clear);
  };
  auto high_end = [this](int q) {
    auto w = static_cast<size_t>(q) >> 6;
    uint64_t clear = ~word(w) & (~uint64_t{0} << (q & 63));
    while (clear == 0) clear = ~word(++w);  // the spare word ends the search
    return static_cast<int>(w * 64) + std::countr_zero(clear) - 1;
  };
  // Only pixels from low_laid to high_laid are new: the box's run can have grown only
  // at an end they touch.
  const bool boxed = run_low_ <= run_high_;
  if (boxed && low_laid <= run_low_ - 1 && high_laid >= run_low_ - 1) run_low_ = low_end(run_low_);
  if (boxed && low_laid <= run_high_ + 1 && high_laid >= run_high_ + 1)
    run_high_ = high_end(run_high_);
  if ((!boxed || p < run_low_ || p > run_high_) && set(p)) {
    const int low = low_end(p), high = high_end(p);
    if (!boxed || high - low > run_high_ - run_low_) run_low_ = low, run_high_ = high;
  }
  if (run_low_ > run_high_) return;
  const auto from = static_cast<float>(run_low_), above = static_cast<float>(run_high_ + 1);
  const auto line = static_cast<float>(at_), next = static_cast<float>(at_ + 1);
  box_ = kept_ == Kept::column ? Bounds{line, next, from, above} : Bounds{from, above, line, next};
  ++box_number_;
}

namespace {

// The least float v whose place is at least `at`, found by stepping from `near`: false
// when it is not within a few steps. `place` never falls as v grows.
// The neighbouring floats of a finite float (as std::nextafter toward either infinity,
// -0 and 0 taken as one).
float float_below(float v) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  if ((bits & 0x7FFFFFFFu) == 0) return std::bit_cast<float>(0x80000001u);
  return std::bit_cast<float>(bits & 0x80000000u ? bits + 1 : bits - 1);
}
float float_above(float v) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  if ((bits & 0x7FFFFFFFu) == 0) return std::bit_cast<float>(0x00000001u);
  return std::bit_cast<float>(bits & 0x80000000u ? bits - 1 : bits + 1);
}

template <typename Place>
bool least_reaching(Place place, float near, float at, float& least) {
  if (!std::isfinite(near)) return false;
  float v = near;
  int steps = 0;
  for (; steps < 64 && place(v) >= at && std::isfinite(v); ++steps) v = float_below(v);
  for (; steps < 64 && !(place(v) >= at) && std::isfinite(v); ++steps) v = float_above(v);
  if (steps >= 64 || !std::isfinite(v) || !(place(v) >= at) || place(float_below(v)) >= at)
    return false;
  least = v;
  return true;
}

}  // namespace

UnchangedLines::Values UnchangedLines::find_values() {
  if (!to_device_.rising() || box_.x_low > box_.x_above) return Values{};
  const ChartToDevice& to = to_device_;
  auto x = [&to](float v) { return to.exact_x(v); };
  auto y = [&to](float v) { return to.exact_y(v); };
  // Each of the four is found again only when its edge of the box moved: a box grows
  // along its kept line, its other two edges staying.
  auto value = [](auto place, float near, float edge, Edge& known) {
    if (!(known.edge == edge) || !known.found) {
      known.edge = edge;
      known.found = least_reaching(place, near, edge, known.value);
    }
    return known.found;
  };
  if (value(x, to.near_x(box_.x_low), box_.x_low, edges_[0]) &&
      value(x, to.near_x(box_.x_above), box_.x_above, edges_[1]) &&
      value(y, to.near_y(box_.y_low), box_.y_low, edges_[2]) &&
      value(y, to.near_y(box_.y_above), box_.y_above, edges_[3]))
    return {edges_[0].value, edges_[1].value, edges_[2].value, edges_[3].value};
  return Values{};
}
