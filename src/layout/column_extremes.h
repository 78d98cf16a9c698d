// The extremes of each column of a table of floats, for automatic scaling: one pass
// over the cells, side by side, at a few instructions a cell, and the plain
// cell-by-cell routine it must agree with to the bit. Reads the cells; keeps nothing.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

// The extremes of one column over the cells that count: every cell but the markers
// (MISSING_VALUE, OMIT_VALUE), the infinities and NaN. Of the cells equal to the
// lowest (highest) the last one in row order is the extreme, so 0 and -0 come out as
// a cell-by-cell pass would give them. With no cell counted, low is +infinity and
// high -infinity.
struct ColumnExtremes {
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();
  bool has_missing = false;        // some cell holds MISSING_VALUE
  bool has_negative_zero = false;  // some cell holds -0
};

// The extremes of each of the `columns` columns of `rows` rows stored row after row
// from `cells` (which may be null when there are no cells).
std::vector<ColumnExtremes> column_extremes(const float* cells, size_t rows, size_t columns);

// The same, cell by cell in row order: what column_extremes must give.
std::vector<ColumnExtremes> plain_column_extremes(const float* cells, size_t rows, size_t columns);
