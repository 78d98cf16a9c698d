// The line drawers: the segments of a series in the line style of each point's shade,
// gathered in long batches across a series list, those that would set no pixel passed
// over; then each series' mean and regression lines and its category label.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "draw/drawer_parts.h"
#include "draw/drawers.h"
#include "draw/unchanged_lines.h"
#include "layout/chart_lines.h"
#include "layout/scales.h"

// What the drawers share.
using drawer_parts::BAR_LINE_LABEL_DROP;
using drawer_parts::displace;
using drawer_parts::Displaced;
using drawer_parts::draw_lines_and_label;
using drawer_parts::skipped;

namespace {

// The line style of a point's shade: the shades a table gives its points (3 onwards)
// looked up, any other worked out.
class SegmentStyle {
 public:
  explicit SegmentStyle(const Chart& chart) : chart_(chart) {
    for (unsigned shade = 0; shade < KNOWN; ++shade)
      known_[shade] = work_out(static_cast<int>(shade));
  }
  LineStyle operator()(int own_shade) const {
    return static_cast<unsigned>(own_shade) < KNOWN ? known_[own_shade] : work_out(own_shade);
  }

 private:
  static constexpr unsigned KNOWN = 64;
  LineStyle work_out(int own_shade) const {
    return line_style_for_shade(effective_shade(chart_, own_shade));
  }
  const Chart& chart_;
  LineStyle known_[KNOWN];
};

StyledLine device_line(DevicePoint a, DevicePoint b, LineStyle style) {
  return {Segment{a.x, a.y, b.x, b.y}, style};
}

// Device lines gathered across series and drawn by draw_styled_lines a batch at a
// time. Every series line is foreground in replace mode, clipped to the outer plot
// box, and the batch keeps their order, so drawing them a batch later gives the same
// picture; anything else drawn in between (a label, a mean line) must flush first.
// The buffer is kept between redraws on purpose, so that a redraw allocates nothing;
// it holds nothing once a flush returns.
class LineBatch {
 public:
  LineBatch(Canvas& canvas, const Chart& chart) : canvas_(canvas), chart_(chart) {
    if (kept_.empty()) kept_.resize(CAPACITY);
    lines_ = kept_.data();
  }
  void add(const StyledLine& line) {
    if (used_ == CAPACITY) flush();
    lines_[used_++] = line;
  }
  void flush() {
    if (used_ > 0) draw_styled_lines(canvas_, chart_, lines_, used_);
    used_ = 0;
  }
  // Flushes a batch long enough that drawing it now costs little more than later.
  void flush_if_long() {
    if (used_ >= CAPACITY / 32) flush();
  }

 private:
  // Long enough that putting a batch into the rows costs little beside its lines.
  static constexpr size_t CAPACITY = size_t{1} << 15;
  static inline std::vector<StyledLine> kept_;
  Canvas& canvas_;
  const Chart& chart_;
  StyledLine* lines_;
  size_t used_ = 0;
};

// The segments (and 3-D drop lines) of a line series into `batch`, in drawing order,
// each end mapped as draw_chart_line maps it. A segment joins two neighbouring points
// that are both drawn, in the line style of the first one's shade.
void add_line_segments(const Chart& chart, const PointSource& points, const SegmentStyle& style,
                       LineBatch& batch) {
  const ChartToDevice to_device(chart);
  // The point before the one at hand, when there is one.
  bool has_last = false;
  Point last;
  if (chart.doc.THREED) {
    points.for_each([&](const Point& to) {
      const Point from = last;
      const bool joined = has_last && !skipped(from) && !skipped(to);
      last = to;
      has_last = true;
      if (!joined) return;
      const Displaced a = displace(chart, from);
      const Displaced b = displace(chart, to);
      const DevicePoint top = to_device(a.x, a.y);
      batch.add(device_line(to_device(a.x, a.floor), top, line_style_for_shade(0)));
      batch.add(device_line(top, to_device(b.x, b.y), style(from.shade)));
    });
    // Every point got its drop line with the segment starting at it; the last point
    // has no such segment.
    if (has_last && !skipped(last)) {
      const Displaced d = displace(chart, last);
      batch.add(device_line(to_device(d.x, d.floor), to_device(d.x, d.y), line_style_for_shade(0)));
    }
    return;
  }
  // Run by run of drawn points; each point is mapped once, as it ends one segment and
  // starts the next.
  DevicePoint start{};
  points.for_each([&](const Point& p) {
    if (skipped(p)) {
      has_last = false;
      return;
    }
    const DevicePoint end = to_device(p.x, p.y);
    if (has_last) batch.add(device_line(start, end, style(last.shade)));
    start = end;
    last = p;
    has_last = true;
  });
}

// add_line_segments of a 2-D series, less the segments that would set no pixel (see
// UnchangedLines). A segment whose ends both lie in the box is passed over as soon as
// its end's place on the device is known: for table cells, before the cell is made a
// point, since a missing or omitted cell's place is known to lie outside every box.
class UnchangedSegments {
 public:
  UnchangedSegments(const Chart& chart, const SegmentStyle& style, LineBatch& batch,
                    UnchangedLines& unchanged)
      : chart_(chart), to_device_(chart), style_(style), batch_(batch), unchanged_(unchanged) {}

  void add(const PointSource& points) {
    has_start_ = false;
    start_inside_ = false;
    if (trying_ && add_from_cells(points)) return;
    // Point by point; after a trial that did not pay, as add_line_segments draws them
    // (see point()) until it is time to try again.
    const bool plain = !trying_;
    points.for_each([this](const Point& p) { point(p, to_device_.exact(p.x, p.y)); });
    if (plain && (plain_ += points.count) >= kPlainBetweenTrials) trying_ = true;
  }

  // How many series of a grouped table from series i on draw no segment, one after
  // another, each lying in one pixel column with every cell in the box, and none with
  // a label: they are passed over without a step of their own.
  size_t pass_whole_series(const SeriesList& list, size_t i) {
    const size_t count = list.size();
    const PointSource first = list.points_of(i);
    if (first.kind != PointSource::Kind::GROUPED || first.count <= 0 || !unchanged_.cells_apart() ||
        i + 1 >= count)
      return 0;
    const int width = first.count;
    // As points_of and PointSource::for_each make the series' x.
    auto base_of = [width](size_t k) {
      return (static_cast<double>(width) + 1) * static_cast<double>(k);
    };
    // A table long enough for an x to be the omitted-cell marker goes series by series.
    if (!(base_of(count - 1) + width + 1 < static_cast<double>(OMIT_VALUE))) return 0;
    const ChartToDevice to_device = to_device_;
    auto column_of = [&to_device](double n) {
      return ChartToDevice::pixels({to_device.exact_x(static_cast<float>(n)), 0.0f}).x;
    };
    const int column = column_of(first.base + 1);
    float low, above;
    if (!unchanged_.column_box(column, low, above)) return 0;
    const InsideTest inside(to_device, first.stride, width, low, above);
    const ChartDocument& doc = chart_.doc;
    // Series k's cells lie as far from series k - 1's as series i + 1's from series i's.
    const std::ptrdiff_t step = list.points_of(i + 1).cells - first.cells;
    const float* cells = first.cells;
    size_t k = i;
    // x grows from cell to cell and from series to series: a series whose last x lies
    // in the column lies in it whole, its first x coming after the last of the one
    // before (or being series i's).
    for (; k < count; ++k, cells += step) {
      if (column_of(base_of(k) + width) != column || !inside(cells)) break;
      if (doc.XTITLES && list.name_of(k).kind != TitleRef::Kind::absent &&
          title_text(doc, list.name_of(k)) != nullptr)
        break;
    }
    unchanged_.passed(static_cast<long>(k - i) * width);
    return k - i;
  }

 private:
  // The series read straight from the table's cells, where its kind allows (false
  // where it does not): a grouped series, or an XY series without a z column.
  bool add_from_cells(const PointSource& points) {
    if (!unchanged_.cells_apart()) return false;
    switch (points.kind) {
      case PointSource::Kind::GROUPED:
        if (!grouped_x_plain(points)) return false;
        add_grouped(points);
        return true;
      case PointSource::Kind::XY:
        if (points.z_column >= 0 || series_cells::is_omitted(points.fixed_z)) return false;
        add_xy(points);
        return true;
      default:
        return false;
    }
  }

  // Whether x = base + j + 1 is never the omitted-cell marker for the cells of a
  // grouped series (it would make the point an omitted one).
  static bool grouped_x_plain(const PointSource& points) {
    return !(points.base + 1 <= static_cast<double>(OMIT_VALUE) &&
             static_cast<double>(OMIT_VALUE) <= points.base + points.count + 1);
  }

  // Whether the places of a series' cells (`count` of them, `stride` apart) all lie
  // from `low` to just below `above` (NaN never does). Neighbouring cells are taken four
  // at a time, with the same float steps as ChartToDevice::exact_y.
  class InsideTest {
   public:
    InsideTest(const ChartToDevice& to_device, size_t stride, int count, float low, float above)
        : to_device_(to_device),
          stride_(stride),
          count_(count),
          fours_(stride == 1 ? count / 4 * 4 : 0),
          low_(low),
          above_(above),
          lows_{low, low, low, low},
          aboves_{above, above, above, above} {}
    bool operator()(const float* cells) const {
      int j = 0;
      bool inside = true;
      if (fours_ > 0) {
        FourInts all = {-1, -1, -1, -1};
        for (; j < fours_; j += 4) {
          Four v;
          std::memcpy(&v, cells + j, sizeof v);
          const Four y = to_device_.exact_y(v);
          all &= (y >= lows_) & (y < aboves_);
        }
        inside = (all[0] & all[1] & all[2] & all[3]) != 0;
      }
      for (; j < count_; ++j) {
        const float y = to_device_.exact_y(cells[static_cast<size_t>(j) * stride_]);
        inside &= (y >= low_) & (y < above_);
      }
      return inside;
    }

   private:
    using Four = float __attribute__((vector_size(16)));
    using FourInts = int __attribute__((vector_size(16)));
    const ChartToDevice& to_device_;
    size_t stride_;
    int count_, fours_;
    float low_, above_;
    Four lows_, aboves_;
  };

  // The rows of an XY series without a z column. The start is kept here while points
  // in the box follow one another, rather than in the members, which the cells might
  // alias.
  void add_xy(const PointSource& points) {
    const ChartToDevice to_device = to_device_;
    UnchangedLines::Values box = unchanged_.values();
    const auto x_column = static_cast<size_t>(points.x_column);
    const auto y_column = static_cast<size_t>(points.y_column);
    const size_t stride = points.stride;
    const int shade = points.shade, count = points.count;
    const float* cell = points.cells;
    for (int r = 0; r < count; ++r, cell += stride) {
      if (!has_start_ || start_inside_) {
        // Points in the box one after another need no segment; the last is the start.
        const float* const from = cell;
        const float* const end = points.cells + static_cast<size_t>(count) * stride;
        // Height first: a long series' points mostly share the box's row.
        while (cell != end && cell[y_column] >= box.y_low && cell[y_column] < box.y_above &&
               cell[x_column] >= box.x_low && cell[x_column] < box.x_above)
          cell += stride;
        if (cell != from) {
          const float* last = cell - stride;
          keep_boxed_start(to_device.exact(last[x_column], last[y_column]), shade);
          const auto passed = static_cast<int>(static_cast<size_t>(cell - from) / stride);
          unchanged_.passed(passed);
          r += passed;
        }
        if (r == count) break;
      }
      // The rules of PointSource::for_each.
      const float px = cell[x_column], py = cell[y_column];
      if (series_cells::is_missing(px)) continue;
      if (series_cells::is_missing(py) && !series_cells::is_omitted(px)) continue;
      point(Point{px, py, points.fixed_z, shade}, to_device.exact(px, py));
      box = unchanged_.values();
    }
  }

  void keep_boxed_start(ChartToDevice::Exact start, int shade) {
    start_ = start;
    start_shade_ = shade;
    has_start_ = start_inside_ = true;
  }

  // The cells of a grouped series. Its x grows by 1 from cell to cell; when the whole
  // series falls in one pixel column and the box lies along it, a cell's height alone
  // tells whether its point is in the box. A start in that column is kept at the place
  // of the series' first x: the same pixel.
  void add_grouped(const PointSource& points) {
    const float first_x = to_device_.exact_x(static_cast<float>(points.base + 1));
    const DevicePoint first = ChartToDevice::pixels({first_x, 0.0f});
    const DevicePoint last = ChartToDevice::pixels(
        {to_device_.exact_x(static_cast<float>(points.base + points.count)), 0.0f});
    const bool one_column = points.count > 0 && first.x == last.x;
    float low = 1, above = 0;
    bool in_column = one_column && unchanged_.column_box(first.x, low, above);
    // The start, while points in the column's box follow one another: kept here rather
    // than in the members, which the cells might alias.
    const ChartToDevice to_device = to_device_;
    bool open = !has_start_ || start_inside_;  // a point in the box needs no segment
    if (in_column && open &&
        InsideTest(to_device, points.stride, points.count, low, above)(points.cells)) {
      // Every cell in the box: no segment to draw, the last cell the next one's start.
      const float last_cell = points.cells[static_cast<size_t>(points.count - 1) * points.stride];
      keep_boxed_start({first_x, to_device.exact_y(last_cell)}, points.count + 2);
      unchanged_.passed(points.count);
      return;
    }
    bool boxed_start = false;
    float start_y = 0;
    int start_j = 0, passed = 0;
    const float* cell = points.cells;
    for (int j = 0; j < points.count; ++j, cell += points.stride) {
      const float v = *cell;
      if (in_column) {
        const float y = to_device.exact_y(v);
        if (open && y >= low && y < above) {
          ++passed;
          boxed_start = open = true;
          start_y = y;
          start_j = j;
          continue;
        }
      }
      if (boxed_start) {
        keep_boxed_start({first_x, start_y}, start_j + 3);
        boxed_start = false;
      }
      // base + j + 1, computed in doubles and narrowed once, as PointSource::for_each.
      const auto x = static_cast<float>(points.base + j + 1);
      const ChartToDevice::Exact end = to_device.exact(x, v);
      if (!passed_over(end, j + 3) && !series_cells::is_missing(v)) {
        point(Point{x, v, 1.0f, j + 3}, end);
        in_column = one_column && unchanged_.column_box(first.x, low, above);
      }
      open = !has_start_ || start_inside_;
    }
    if (boxed_start) keep_boxed_start({first_x, start_y}, start_j + 3);
    unchanged_.passed(passed);
  }

  // A point at `end` in the box, when the segment to it joins two points in the box or
  // it starts a run: no segment to draw, the point becoming the next one's start. A
  // place in the box is no missing or omitted cell's.
  bool passed_over(ChartToDevice::Exact end, int shade) {
    if ((has_start_ && !start_inside_) || !unchanged_.inside(end)) return false;
    unchanged_.passed(1);
    start_ = end;
    start_shade_ = shade;
    has_start_ = start_inside_ = true;
    return true;
  }

  // A point, at `end` on the device.
  void point(const Point& p, ChartToDevice::Exact end) {
    if (skipped(p)) {
      has_start_ = false;
      start_inside_ = false;
      return;
    }
    if (!trying_) {
      if (has_start_)
        batch_.add(device_line(ChartToDevice::pixels(start_), ChartToDevice::pixels(end),
                               style_(start_shade_)));
      start_ = end;
      start_inside_ = false;
      start_shade_ = p.shade;
      has_start_ = true;
      return;
    }
    bool end_inside = unchanged_.inside(end);
    if (has_start_ && !(start_inside_ && end_inside)) {
      const DevicePoint a = ChartToDevice::pixels(start_), b = ChartToDevice::pixels(end);
      if (!unchanged_.covers(a, b)) {
        const LineStyle line_style = style_(start_shade_);
        batch_.add(device_line(a, b, line_style));
        // Lines kept back are not in the picture a new kept line is read from; a long
        // batch is drawn first.
        unchanged_.note(a, b, line_style, [this] { batch_.flush_if_long(); });
        end_inside = unchanged_.inside(end);
        // A chart whose lines are seldom passed over draws them plainly for a while.
        if (bool paid = true; unchanged_.trial_over(paid) && !paid) {
          trying_ = false;
          plain_ = 0;
          end_inside = false;
        }
      }
    }
    start_ = end;
    start_inside_ = end_inside;
    start_shade_ = p.shade;
    has_start_ = true;
  }

  // Passing lines over is tried for kTrial noted lines at a time (see
  // UnchangedLines::trial_over); after a trial that did not pay, this many points are
  // drawn plainly before the next.
  static constexpr long kPlainBetweenTrials = 1 << 16;
  bool trying_ = true;
  long plain_ = 0;  // points drawn plainly since the last trial
  const Chart& chart_;
  const ChartToDevice to_device_;
  const SegmentStyle& style_;
  LineBatch& batch_;
  UnchangedLines& unchanged_;
  // The last drawn point: the start of the next segment.
  bool has_start_ = false;
  bool start_inside_ = false;  // in the box (never without a start)
  ChartToDevice::Exact start_{};
  int start_shade_ = 0;
};

}  // namespace

void draw_line_series(Canvas& canvas, const Chart& chart, const Series& series) {
  LineBatch batch(canvas, chart);
  add_line_segments(chart, series.points, SegmentStyle(chart), batch);
  batch.flush();
  draw_lines_and_label(canvas, chart, series, BAR_LINE_LABEL_DROP);
}

namespace {

// The points of a series list, at most (the cells or rows its series read).
size_t most_points(const SeriesList& list) {
  if (list.empty()) return 0;
  // Every series of a table layout reads as many cells as the first.
  if (const PointSource first = list.points_of(0);
      first.kind == PointSource::Kind::GROUPED || first.kind == PointSource::Kind::SINGLE)
    return list.size() * static_cast<size_t>(std::max(first.count, 0));
  size_t points = 0;
  for (size_t i = 0; i < list.size(); ++i)
    points += static_cast<size_t>(std::max(list.points_of(i).count, 0));
  return points;
}

}  // namespace

// Below a few hundred thousand points a chart seldom has enough lines to a pixel
// column or row for passing lines over to pay for looking at them.
void draw_line_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list,
                           size_t pass_over_from) {
  const ChartDocument& doc = chart.doc;
  LineBatch batch(canvas, chart);
  const SegmentStyle style(chart);
  UnchangedLines unchanged(canvas, chart);
  UnchangedSegments segments(chart, style, batch, unchanged);
  const bool pass_over = unchanged.ready() && most_points(list) >= pass_over_from;
  const bool lines_shown = doc.YONX || doc.XONY || doc.MEAN;
  for (size_t i = 0; i < list.size(); ++i) {
    if (pass_over && !lines_shown) {
      // Whole series of a long table at a time, while they fall in the box.
      i += segments.pass_whole_series(list, i);
      if (i == list.size()) break;
    }
    if (pass_over)
      segments.add(list.points_of(i));
    else
      add_line_segments(chart, list.points_of(i), style, batch);
    // The series lines, or a label (which clears the box under its text).
    const bool label = doc.XTITLES && title_text(doc, list.name_of(i)) != nullptr;
    if (doc.YONX || doc.XONY || doc.MEAN || label) {
      batch.flush();
      draw_lines_and_label(canvas, chart, list[i], BAR_LINE_LABEL_DROP);
      unchanged.forget();
    }
  }
  batch.flush();
}
