#include "layout/column_extremes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/document.h"

namespace {

constexpr uint32_t MISSING_BITS = std::bit_cast<uint32_t>(MISSING_VALUE);
constexpr uint32_t OMIT_BITS = std::bit_cast<uint32_t>(OMIT_VALUE);
constexpr uint32_t INFINITY_BITS = 0x7f800000u;  // all exponent bits: infinity or NaN
constexpr uint32_t NEGATIVE_ZERO_BITS = 0x80000000u;
constexpr float INFINITY_VALUE = std::numeric_limits<float>::infinity();

// One cell into the extremes of its column, as a cell-by-cell pass takes it: a cell
// equal to the low (high) replaces it.
void add_cell(ColumnExtremes& e, float v) {
  const uint32_t u = std::bit_cast<uint32_t>(v);
  e.has_missing |= u == MISSING_BITS;
  e.has_negative_zero |= u == NEGATIVE_ZERO_BITS;
  if (u == MISSING_BITS || u == OMIT_BITS || (u & INFINITY_BITS) == INFINITY_BITS) return;
  e.low = e.low < v ? e.low : v;
  e.high = e.high > v ? e.high : v;
}

ColumnExtremes plain_column(const float* cells, size_t rows, size_t columns, size_t c) {
  ColumnExtremes e;
  for (size_t r = 0; r < rows; ++r) add_cell(e, cells[r * columns + c]);
  return e;
}

// Cells taken side by side: the fast pass works on stretches of this many.
constexpr size_t WIDTH = 4;
// At most this many running lanes (12 bytes each); a wider table takes one row at a
// time.
constexpr size_t LANE_LIMIT = 4096;

constexpr uint32_t MISSING_FLAG = 1, NEGATIVE_ZERO_FLAG = 2;

// The running extremes of the lanes: lane k takes cell k of every block of rows.
// Equal cells may end up either way round here; only 0 and -0 can tell, and a column
// holding -0 is worked out again cell by cell when an extreme is a zero.
struct Lanes {
  std::vector<float> low, high;
  std::vector<uint32_t> flags;  // MISSING_FLAG, NEGATIVE_ZERO_FLAG

  explicit Lanes(size_t n) : low(n, INFINITY_VALUE), high(n, -INFINITY_VALUE), flags(n, 0) {}
};

// Cell v into lane k.
inline void add_to_lane(Lanes& lanes, size_t k, float v) {
  const uint32_t u = std::bit_cast<uint32_t>(v);
  if (u == MISSING_BITS) lanes.flags[k] |= MISSING_FLAG;
  if (u == NEGATIVE_ZERO_BITS) lanes.flags[k] |= NEGATIVE_ZERO_FLAG;
  if (u == MISSING_BITS || u == OMIT_BITS || (u & INFINITY_BITS) == INFINITY_BITS) return;
  lanes.low[k] = std::min(lanes.low[k], v);
  lanes.high[k] = std::max(lanes.high[k], v);
}

#if defined(__SSE2__)
// WIDTH cells from `cells` into lanes k to k + WIDTH - 1, with no branch: a marker is
// made a NaN, which the min and max instructions pass over (as they pass over a NaN
// cell), keeping the running value. An infinite cell is taken like a number; a column
// whose extreme comes out infinite is worked out again cell by cell.
inline void add_to_lanes(Lanes& lanes, size_t k, const float* cells) {
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  const __m128i is_missing = _mm_cmpeq_epi32(u, _mm_set1_epi32(static_cast<int>(MISSING_BITS)));
  const __m128i is_omitted = _mm_cmpeq_epi32(u, _mm_set1_epi32(static_cast<int>(OMIT_BITS)));
  const __m128 w = _mm_castsi128_ps(_mm_or_si128(u, _mm_or_si128(is_missing, is_omitted)));
  // The new value first: of a NaN and a number these give the second operand.
  float* low = lanes.low.data() + k;
  float* high = lanes.high.data() + k;
  _mm_storeu_ps(low, _mm_min_ps(w, _mm_loadu_ps(low)));
  _mm_storeu_ps(high, _mm_max_ps(w, _mm_loadu_ps(high)));
  const __m128i is_negative_zero =
      _mm_cmpeq_epi32(u, _mm_set1_epi32(static_cast<int>(NEGATIVE_ZERO_BITS)));
  const __m128i found =
      _mm_or_si128(_mm_and_si128(is_missing, _mm_set1_epi32(MISSING_FLAG)),
                   _mm_and_si128(is_negative_zero, _mm_set1_epi32(NEGATIVE_ZERO_FLAG)));
  auto* flags = reinterpret_cast<__m128i*>(lanes.flags.data() + k);
  _mm_storeu_si128(flags, _mm_or_si128(_mm_loadu_si128(flags), found));
}
#else
inline void add_to_lanes(Lanes& lanes, size_t k, const float* cells) {
  for (size_t l = 0; l < WIDTH; ++l) add_to_lane(lanes, k + l, cells[l]);
}
#endif

// `blocks` blocks of `count` cells each, cell k of every block into lane k.
void scan_blocks(const float* cells, size_t blocks, size_t count, Lanes& lanes) {
  const size_t whole = count - count % WIDTH;
  for (size_t b = 0; b < blocks; ++b, cells += count) {
    for (size_t k = 0; k < whole; k += WIDTH) add_to_lanes(lanes, k, cells + k);
    for (size_t k = whole; k < count; ++k) add_to_lane(lanes, k, cells[k]);
  }
}

}  // namespace

std::vector<ColumnExtremes> plain_column_extremes(const float* cells, size_t rows, size_t columns) {
  std::vector<ColumnExtremes> result(columns);
  for (size_t c = 0; c < columns && rows > 0; ++c)
    result[c] = plain_column(cells, rows, columns, c);
  return result;
}

std::vector<ColumnExtremes> column_extremes(const float* cells, size_t rows, size_t columns) {
  std::vector<ColumnExtremes> result(columns);
  if (rows == 0 || columns == 0) return result;
  // A block of rows whose cells fill whole stretches, when that keeps few lanes.
  size_t block_rows = WIDTH / std::gcd(columns, WIDTH);
  if (block_rows * columns > LANE_LIMIT) block_rows = 1;
  const size_t blocks = rows / block_rows;
  if (blocks > 0) {
    const size_t count = block_rows * columns;
    Lanes lanes(count);
    scan_blocks(cells, blocks, count, lanes);
    for (size_t k = 0; k < count; ++k) {
      ColumnExtremes& e = result[k % columns];
      e.low = lanes.low[k] < e.low ? lanes.low[k] : e.low;
      e.high = lanes.high[k] > e.high ? lanes.high[k] : e.high;
      e.has_missing |= (lanes.flags[k] & MISSING_FLAG) != 0;
      e.has_negative_zero |= (lanes.flags[k] & NEGATIVE_ZERO_FLAG) != 0;
    }
  }
  // The rows short of a whole block.
  for (size_t r = blocks * block_rows; r < rows; ++r) {
    for (size_t c = 0; c < columns; ++c) add_cell(result[c], cells[r * columns + c]);
  }
  for (size_t c = 0; c < columns; ++c) {
    const ColumnExtremes& e = result[c];
    // Which zero is an extreme depends on the order of the cells, which the lanes
    // lost; an infinite extreme is a cell that does not count.
    if ((e.has_negative_zero && (e.low == 0 || e.high == 0)) || e.low == -INFINITY_VALUE ||
        e.high == INFINITY_VALUE)
      result[c] = plain_column(cells, rows, columns, c);
  }
  return result;
}
