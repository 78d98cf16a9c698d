#include "layout/column_extremes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "document/document.h"

namespace {

constexpr float M = MISSING_VALUE;
constexpr float O = OMIT_VALUE;
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

std::string text(const ColumnExtremes& e) {
  return std::to_string(std::bit_cast<uint32_t>(e.low)) + " " +
         std::to_string(std::bit_cast<uint32_t>(e.high)) + " " + (e.has_missing ? "M" : "-") +
         (e.has_negative_zero ? "Z" : "-");
}

// Every column's extremes and flags as text, bits and all, so that 0 and -0 differ.
std::string text(const std::vector<ColumnExtremes>& columns) {
  std::string out;
  for (const ColumnExtremes& e : columns) out += text(e) + "\n";
  return out;
}

// One column's extremes from a table of one column.
ColumnExtremes of_column(const std::vector<float>& cells) {
  return column_extremes(cells.data(), cells.size(), 1)[0];
}

// The cells that count and the order of equal zeros, each in a column long enough
// to be taken several cells at a time.
TEST(ColumnExtremes, CountingCellsAndTheLastOfEqualZeros) {
  struct Case {
    const char* what;
    std::vector<float> cells;
    float low, high;
    bool missing, negative_zero;
  } cases[] = {
      {"markers, infinities and NaN do not count",
       {M, 3, O, -INF, 2, NaN, INF, -1, 5, M},
       -1,
       5,
       true,
       false},
      {"nothing counts", {M, O, INF, NaN, -INF, O, M, M, O}, INF, -INF, true, false},
      {"huge values count",
       {1e30f, -3e38f, 1, 2, 3, 4, 5, 6, 1.5e10f},
       -3e38f,
       1e30f,
       false,
       false},
      {"the last zero is the low: -0", {1, 0, 2, 3, 0, 4, 5, -0.0f, 6, 7}, -0.0f, 7, false, true},
      {"the last zero is the low: 0", {1, -0.0f, 2, 3, 0, 4, 5, 6, 7}, 0, 7, false, true},
      {"and the high", {-1, -2, 0, -3, -0.0f, -4, -5, -6, -7, -8, -9}, -9, -0.0f, false, true},
      {"-0 that is no extreme", {1, -0.0f, -2, 3, 0, 4}, -2, 4, false, true},
  };
  for (const Case& c : cases) {
    const ColumnExtremes e = of_column(c.cells);
    EXPECT_EQ(text(e), text(ColumnExtremes{c.low, c.high, c.missing, c.negative_zero})) << c.what;
    EXPECT_EQ(text(e), text(plain_column_extremes(c.cells.data(), c.cells.size(), 1)[0])) << c.what;
  }
  EXPECT_EQ(text(column_extremes(nullptr, 0, 3)), text(std::vector<ColumnExtremes>(3)));
}

// Random tables of every width, a few rows up to many, each column of its own kind:
// plain numbers, numbers with the odd marker, infinity or NaN, zeros of both signs.
TEST(ColumnExtremes, MatchesThePlainPassToTheBit) {
  uint32_t state = 11;
  auto below = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  const float odd[] = {M, O, INF, -INF, NaN, 1e30f, -1e30f, 3.4e38f, 1e-42f, 0.0f, -0.0f};
  for (int round = 0; round < 400; ++round) {
    // Now and then a table wider than the running lanes allow: one row at a time.
    const size_t columns = round % 40 == 0 ? 1025 + below(6) : 1 + below(13);
    const size_t rows = below(4) == 0 ? below(9) : below(300);
    std::vector<int> kind(columns);
    for (int& k : kind) k = static_cast<int>(below(4));
    std::vector<float> cells(rows * columns);
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 0; c < columns; ++c) {
        float& v = cells[r * columns + c];
        const float n = static_cast<float>(static_cast<int>(below(2001)) - 1000) / 8.0f;
        switch (kind[c]) {
          case 0:  // numbers only
            v = n;
            break;
          case 1:  // numbers, now and then something else
            v = below(10) == 0 ? odd[below(sizeof odd / sizeof odd[0])] : n;
            break;
          case 2:  // small numbers of one sign, both zeros among them
            v = below(4) == 0 ? (below(2) ? 0.0f : -0.0f) : static_cast<float>(below(5));
            break;
          default:
            v = below(4) == 0 ? (below(2) ? 0.0f : -0.0f) : -static_cast<float>(below(5));
            break;
        }
      }
    }
    ASSERT_EQ(text(column_extremes(cells.data(), rows, columns)),
              text(plain_column_extremes(cells.data(), rows, columns)))
        << "round " << round << ": " << rows << " rows, " << columns << " columns";
  }
}

}  // namespace
