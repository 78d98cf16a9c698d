// Series construction: turns the data table into the series list according to the
// data layout, with each series' mean and regression lines, hands the extremes to
// automatic scaling, and chooses the main X and Y titles. Reads the chart document.
//
// A series holds no points of its own: it reads them from the table's cells where
// they are, as the series list keeps the table it was built from. A table layout
// (GRC, GCR, GR, GC) keeps nothing per series at all: series i and its lines are
// worked out from i when asked for, so a table of a million rows costs its cells
// and no more.
//
// The extremes come from each table column's extremes, found in one pass over the
// cells; the list keeps them with its table, so a rebuild over the same cells (x and
// y exchanged, another layout) finds them without a pass.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/document.h"
#include "layout/column_extremes.h"

struct Point {
  float x = 0, y = 0, z = 0;
  int shade = 0;  // shade index, 3 or more
};

struct LineRecord {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int shade = 0;
  bool valid = true;  // false when the line has no defined coordinates (not drawn)
};

// The mean and regression lines of a series.
struct SeriesLines {
  LineRecord YONX, XONY, MEAN;
};

namespace series_cells {

constexpr uint32_t bits_of(float v) {
  return std::bit_cast<uint32_t>(v);
}
// The cell markers are neither zero nor NaN, so a float equals one exactly when its
// bits are the marker's bits; comparing bits costs less.
inline bool is_missing(float v) {
  return bits_of(v) == bits_of(MISSING_VALUE);
}
inline bool is_omitted(float v) {
  return bits_of(v) == bits_of(OMIT_VALUE);
}

}  // namespace series_cells

// Where the points of a series come from, and how each is made: cells of the table
// read in place (the owner of the series keeps them), or points given whole.
struct PointSource {
  enum class Kind : uint8_t {
    GIVEN,    // `points`, `count` of them
    GROUPED,  // GRC, GCR: cell j is the point (base + j + 1, v, 1) of shade j + 3
    SINGLE,   // GR, GC: cell j is the point (x, v, 1) of `shade`
    XY,       // row r gives (x column, y column, z column or fixed_z) of `shade`
  };
  Kind kind = Kind::GIVEN;
  const float* cells = nullptr;                   // the first cell (GROUPED, SINGLE) or row (XY)
  size_t stride = 1;                              // from one cell (row) of the series to the next
  int count = 0;                                  // cells, rows or given points
  double base = 0;                                // GROUPED
  float x = 0;                                    // SINGLE
  int shade = 3;                                  // SINGLE, XY
  int x_column = 0, y_column = 0, z_column = -1;  // XY; z_column -1: none
  float fixed_z = 1;                              // XY without a z column
  const Point* points = nullptr;                  // GIVEN

  // Calls `f(point)` on each point of the series, in order. A cell that holds
  // MISSING_VALUE makes no point; an XY row makes none when its x is missing, or its
  // y is missing and its x not omitted.
  template <typename F>
  void for_each(F&& f) const;
};

struct Series {
  PointSource points;
  TitleRef name;             // names the series (row or column title slot, or absent)
  float label_position = 0;  // x of the category label
  // The lines, when the build gave them; otherwise they are worked out from the
  // points when asked for, from x = line_from to x = line_to in `line_shade`, as
  // regression lines when `regression` (else every line is the mean line).
  std::optional<SeriesLines> given_lines;
  float line_from = 0, line_to = 0;
  int line_shade = 0;
  bool regression = true;

  template <typename F>
  void for_each_point(F&& f) const {
    points.for_each(f);
  }
  // The number of points.
  int point_count() const;
  // No series has more points than this.
  int most_points() const { return points.count > 0 ? points.count : 0; }
  SeriesLines lines() const;
};

// The series list, in build order. It keeps the table it was built from, so its
// series read the cells they were built from however the document changes later.
class SeriesList {
 public:
  SeriesList() = default;
  // A list of series built elsewhere (their points read from storage their maker
  // keeps).
  explicit SeriesList(std::vector<Series> listed) : listed_(std::move(listed)) {}

  size_t size() const { return layout_ == Layout::LISTED ? listed_.size() : count_; }
  bool empty() const { return size() == 0; }
  // Series i (i < size()).
  Series operator[](size_t i) const;
  // The points and the name of series i alone, as (*this)[i] has them, for drawers
  // that walk a long list and need nothing else of most series.
  PointSource points_of(size_t i) const;
  TitleRef name_of(size_t i) const;
  // When the series are the rows of a grouped table (GRC): how many cells apart the
  // rows begin, so that series i reads its cells from points_of(0).cells + i * pitch
  // on and its points stand at base (width + 1) * i. 0 otherwise.
  size_t grouped_row_pitch() const {
    return layout_ == Layout::GROUPED && by_rows_ && width_ > 0 ? columns_ : 0;
  }

  class iterator {
   public:
    iterator(const SeriesList& list, size_t i) : list_(&list), i_(i) {}
    Series operator*() const { return (*list_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& other) const { return i_ != other.i_; }

   private:
    const SeriesList* list_;
    size_t i_;
  };
  iterator begin() const { return iterator(*this, 0); }
  iterator end() const { return iterator(*this, size()); }

  // Empties the list and lets the table go.
  void clear();

  // For the build: a table layout's series over `table`, `count` of them,
  // `width` cells each, read by rows (else by columns) of a table `columns` wide.
  void set_table_series(const CellBlock& table, bool grouped, bool by_rows, size_t count, int width,
                        size_t columns);
  // For the build: the XY layout's series over `table`, one for each pair that
  // builds one.
  void set_listed_series(const CellBlock& table, std::vector<Series> listed);
  // For the build: the extremes of each column of the table the series were set
  // over, `rows` rows of `columns` cells.
  void keep_column_extremes(size_t rows, size_t columns, std::vector<ColumnExtremes> extremes);
  // The kept column extremes when `cells` is the very block the list keeps, `rows` by
  // `columns` as they were (the block is shared while the list keeps it, so a change
  // to a cell would have made the table a block of its own); else none. The list
  // keeps them no more.
  std::vector<ColumnExtremes> take_column_extremes(const CellBlock& cells, size_t rows,
                                                   size_t columns);

 private:
  enum class Layout : uint8_t { LISTED, GROUPED, SINGLE };
  // Series i of a table layout, worked out from i.
  Series table_series(size_t i) const;
  Layout layout_ = Layout::LISTED;
  CellBlock table_;
  std::vector<ColumnExtremes> column_extremes_;
  size_t extremes_rows_ = 0, extremes_columns_ = 0;
  std::vector<Series> listed_;
  size_t count_ = 0;
  bool by_rows_ = true;
  int width_ = 0;
  size_t columns_ = 0;
};

inline PointSource SeriesList::points_of(size_t i) const {
  if (layout_ == Layout::LISTED) return listed_[i].points;
  PointSource points;
  // A series of no cells reads none: a table without rows may hold no block.
  points.cells = width_ > 0 ? table_.data() + (by_rows_ ? i * columns_ : i) : nullptr;
  points.stride = by_rows_ ? 1 : columns_;
  points.count = width_;
  const double at = static_cast<double>(i);
  if (layout_ == Layout::GROUPED) {
    points.kind = PointSource::Kind::GROUPED;
    points.base = (static_cast<double>(width_) + 1) * at;
  } else {
    points.kind = PointSource::Kind::SINGLE;
    points.x = static_cast<float>(2.0 * at + 1);
    points.shade = 3;
  }
  return points;
}

// The title slot naming table row r (rows past the kept titles have none).
inline TitleRef row_title_ref(size_t r) {
  return r < ROW_TITLE_LIMIT ? TitleRef{TitleRef::Kind::row, static_cast<int>(r)} : TitleRef{};
}

inline TitleRef SeriesList::name_of(size_t i) const {
  if (layout_ == Layout::LISTED) return listed_[i].name;
  return by_rows_ ? row_title_ref(i) : TitleRef{TitleRef::Kind::column, static_cast<int>(i)};
}

struct Chart;

// Replaces the chart's series list for its data layout, runs automatic scaling on the
// extremes and sets the axis title references.
void build_series(Chart& chart);

// Empties the series list.
void clear_series_list(Chart& chart);

// Flattened: whatever `f` calls that can be seen here is worked into the loops, so a
// drawer's step for each point costs no call.
template <typename F>
[[gnu::flatten]] void PointSource::for_each(F&& f) const {
  using series_cells::is_missing;
  using series_cells::is_omitted;
  const float* cell = cells;
  switch (kind) {
    case Kind::GIVEN:
      for (int k = 0; k < count; ++k) f(points[k]);
      break;
    case Kind::GROUPED:
      for (int j = 0; j < count; ++j, cell += stride) {
        const float v = *cell;
        if (is_missing(v)) continue;
        // Computed in doubles and narrowed once: the float nearest the exact value.
        f(Point{static_cast<float>(base + j + 1), v, 1.0f, j + 3});
      }
      break;
    case Kind::SINGLE:
      for (int j = 0; j < count; ++j, cell += stride) {
        const float v = *cell;
        if (is_missing(v)) continue;
        f(Point{x, v, 1.0f, shade});
      }
      break;
    case Kind::XY:
      for (int r = 0; r < count; ++r, cell += stride) {
        const float px = cell[x_column];
        if (is_missing(px)) continue;
        const float py = cell[y_column];
        if (is_missing(py) && !is_omitted(px)) continue;
        float pz = fixed_z;
        if (z_column >= 0 && !is_missing(cell[z_column])) pz = cell[z_column];
        f(Point{px, py, pz, shade});
      }
      break;
  }
}
