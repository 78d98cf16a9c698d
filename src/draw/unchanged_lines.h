// Series lines that change no pixel. Every series line sets its pixels to the
// foreground, so a line all of whose pixels are set already changes nothing. A long
// series list drawn as lines is mostly such lines once its first ones are down: many
// short steep lines to a pixel column (a long table's rows as lines), or many flat
// ones to a pixel row (a long line graph with its axes exchanged).
//
// UnchangedLines keeps one pixel column or row (the kept line): its pixels as the
// picture had them when it was taken, with the pixels of every line along it noted
// since (lines kept back for drawing later set them too). A line along the kept line
// over set pixels only is passed over. Further, the longest run of set pixels found
// on the kept line makes a box: a line whose two ends both fall in it lies in it, so
// it is passed over by the places of its ends alone, before they are made pixels.
// drawers_test.cpp compares long line charts drawn this way with their lines drawn one
// by one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devices/canvas.h"
#include "devices/graphics.h"
#include "layout/chart.h"
#include "layout/chart_lines.h"

class UnchangedLines {
 public:
  UnchangedLines(Canvas& canvas, const Chart& chart);

  // Lines can be passed over: a 2-D chart on a device whose rows are read directly,
  // where a line sets its pixels, nothing recorded.
  bool ready() const { return rows_ != nullptr; }

  // Whether no place of a missing or omitted cell's value, as x or as y, can lie in a
  // box: a scale that maps either onto the display (values far beyond the table's
  // ordinary ones) must make every point before its place is tested.
  bool cells_apart() const { return cells_apart_; }

  // The box's places on the device: a point at `at` (ChartToDevice::exact) has its
  // pixel in the box when inside(at). NaN never has.
  struct Bounds {
    // The pixels whose device place truncates into the box: from its lowest column and
    // row up to just below one past its highest. A place between -1 and 0 truncates to
    // 0 too; the bounds leave it out, which only costs a line drawn.
    float x_low = 1, x_above = 0, y_low = 1, y_above = 0;  // none
    bool inside(ChartToDevice::Exact at) const {
      return at.x >= x_low && at.x < x_above && at.y >= y_low && at.y < y_above;
    }
  };
  const Bounds& bounds() const { return box_; }

  // The box as ranges of chart values: a point (x, y) has its pixel in the box exactly
  // when x_low <= x < x_above and y_low <= y < y_above, with no arithmetic. Empty when
  // the scale falls along an axis or the ranges are not found.
  struct Values {
    float x_low = 1, x_above = 0, y_low = 1, y_above = 0;
  };
  const Values& values() {
    if (values_of_ != box_number_) {
      values_ = find_values();
      values_of_ = box_number_;
    }
    return values_;
  }
  bool inside(ChartToDevice::Exact at) const { return box_.inside(at); }

  // The box's rows, from `low` to just below `above` as inside() takes them, when it
  // lies along pixel column x; false when it does not.
  bool column_box(int x, float& low, float& above) const {
    if (kept_ != Kept::column || at_ != x || run_low_ > run_high_) return false;
    low = box_.y_low, above = box_.y_above;
    return true;
  }

  // Whether the line from a to b lies along the kept line over set pixels only.
  bool covers(DevicePoint a, DevicePoint b);

  // The line from a to b in `style` is going to be drawn. Its pixels are noted when it
  // lies along the kept line and inside the clip box. A line that is not along it for
  // the second time in a row moves the kept line to the line's last pixel: its column
  // when the line is steep, else its row. `before_moving()` is called first, so that
  // lines kept back can be drawn and seen in the picture.
  template <typename BeforeMoving>
  void note(DevicePoint a, DevicePoint b, LineStyle style, BeforeMoving&& before_moving) {
    ++noted_;
    if (!along(a, b)) {
      if (++off_ < wait_) return;
      // A kept line whose box passed over few points before the series left it did
      // not pay for reading it: the next one waits for longer.
      wait_ = passed_ >= kPaying ? kShortestWait : std::min(2 * wait_, kLongestWait);
      before_moving();
      // A point far off the display is at a pixel near the int limits.
      const bool steep = std::llabs(static_cast<long long>(b.y) - a.y) >
                         std::llabs(static_cast<long long>(b.x) - a.x);
      if (!take(steep ? Kept::column : Kept::row, steep ? b.x : b.y)) return;
      if (!along(a, b)) return;
    }
    off_ = 0;
    lay(a, b, style);
  }

  // Notes that the box let `points` points go by without a segment drawn.
  void passed(int points) {
    passed_ += points;
    passed_in_trial_ += points;
  }

  // Whether a trial of kTrial noted lines is over; then `paid` tells whether the box
  // let more points go by than lines were noted (noting a line costs about what drawing
  // it does), and a new trial starts.
  static constexpr long kTrial = 2048;
  bool trial_over(bool& paid) {
    if (noted_ < kTrial) return false;
    paid = passed_in_trial_ >= noted_;
    noted_ = passed_in_trial_ = 0;
    return true;
  }

  // Forgets the kept line and the box: pixels may have been cleared (a label clears
  // the box under its text).
  void forget();

 private:
  enum class Kept : uint8_t { none, column, row };

  // Whether the line from a to b lies along the kept line.
  bool along(DevicePoint a, DevicePoint b) const {
    if (kept_ == Kept::column) return a.x == at_ && b.x == at_;
    if (kept_ == Kept::row) return a.y == at_ && b.y == at_;
    return false;
  }
  // The places of a and b along the kept line.
  int place(DevicePoint p) const { return kept_ == Kept::column ? p.y : p.x; }
  bool set(int place) { return (word(static_cast<size_t>(place) >> 6) >> (place & 63)) & 1u; }
  // Word w of the kept line, the picture's pixels read into it the first time.
  uint64_t word(size_t w) {
    if (unread_[w]) {
      bits_[w] |= read_word(w);
      unread_[w] = 0;
    }
    return bits_[w];
  }
  uint64_t read_word(size_t w) const;
  bool take(Kept kept, int at);
  void lay(DevicePoint a, DevicePoint b, LineStyle style);
  // After pixels from place low_laid to high_laid were noted: makes the box the longer
  // of its run and the run through place p.
  void grow_box(int low_laid, int high_laid, int p);

  uint8_t* const* rows_ = nullptr;
  bool cells_apart_ = false;
  Box display_;
  Box clip_;  // the outer plot box on the display: lines inside it are drawn whole
  Kept kept_ = Kept::none;
  int at_ = 0;                            // the kept line's column or row
  int length_ = 0;                        // its places: the display's height or width
  std::vector<uint64_t> bits_;            // its pixels, place p at bit p % 64 of word p / 64
  std::vector<uint8_t> unread_;           // words the picture's pixels are still to be read into
  int off_ = 0;                           // lines in a row not along it
  long passed_ = 0;                       // points the box let go by since it was taken
  long noted_ = 0, passed_in_trial_ = 0;  // lines noted and points let go by in a trial
  // Lines in a row not along the kept line that move it: more after kept lines that
  // did not pay.
  static constexpr int kShortestWait = 2, kLongestWait = 256, kPaying = 8;
  int wait_ = kShortestWait;
  int run_low_ = 1, run_high_ = 0;  // the box's run along the kept line (none when low > high)
  Bounds box_;
  unsigned box_number_ = 0;  // grows with every change of the box
  // values() of the box numbered values_of_.
  Values values_;
  unsigned values_of_ = ~0u;
  Values find_values();
  // The value at which places reach an edge of the box, as last found.
  struct Edge {
    float edge = 0, value = 0;
    bool found = false;
  };
  Edge edges_[4];
  ChartToDevice to_device_;
};
