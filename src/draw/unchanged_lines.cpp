#include "draw/unchanged_lines.h"

#include <algorithm>
#include <bit>

#include "devices/bit_ops.h"
#include "devices/column_canvas.h"
#include "devices/painter.h"

UnchangedLines::UnchangedLines(Canvas& canvas, const Chart& chart) {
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
  // The run of set places through q: false when q is not set.
  auto run_through = [this](int q, int& low, int& high) {
    if (!set(q)) return false;
    auto w = static_cast<size_t>(q) >> 6;
    // Clear places at or below p, then above.
    uint64_t clear = ~word(w) & (~uint64_t{0} >> (63 - (q & 63)));
    while (clear == 0 && w > 0) clear = ~word(--w);
    low = clear == 0 ? 0 : static_cast<int>(w * 64) + 64 - std::countl_zero(clear);
    w = static_cast<size_t>(q) >> 6;
    clear = ~word(w) & (~uint64_t{0} << (q & 63));
    while (clear == 0) clear = ~word(++w);  // the spare word ends the search
    high = static_cast<int>(w * 64) + std::countr_zero(clear) - 1;
    return true;
  };
  int low, high;
  // Only pixels from low_laid to high_laid are new: the box's run can have grown only
  // when they touch it.
  const bool boxed = run_low_ <= run_high_;
  if (boxed && low_laid <= run_high_ + 1 && high_laid >= run_low_ - 1 &&
      run_through(run_low_, low, high))
    run_low_ = low, run_high_ = high;
  if ((!boxed || p < run_low_ || p > run_high_) && run_through(p, low, high) &&
      (run_low_ > run_high_ || high - low > run_high_ - run_low_))
    run_low_ = low, run_high_ = high;
  if (run_low_ > run_high_) return;
  const auto from = static_cast<float>(run_low_), above = static_cast<float>(run_high_ + 1);
  const auto line = static_cast<float>(at_), next = static_cast<float>(at_ + 1);
  box_ = kept_ == Kept::column ? Bounds{line, next, from, above} : Bounds{from, above, line, next};
}
