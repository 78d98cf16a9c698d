/*
 * Checks each conversion in platform/numeric.h at its edges: float narrowing that rounds or
 * overflows to infinity or to the float limit, truncation that saturates at the int and 16-bit
 * ranges with NaN as zero, and round_half_away matching std::round bit for bit over fixed,
 * near-half and pseudo-random values.
 */
#include "platform/numeric.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numeric, FloatNarrowingRoundsOrGoesToInfinity) {
  EXPECT_EQ(narrow_to_float(1.5), 1.5f);
  // The product lies below the halfway point 0x1.ffffffp127, so it rounds down to FLT_MAX.
  EXPECT_EQ(narrow_to_float(static_cast<double>(FLT_MAX) * 1.0000000001), FLT_MAX);  // rounds
  // The exact halfway value meets the >= test and gives infinity.
  EXPECT_EQ(narrow_to_float(0x1.ffffffp127), INFINITY);  // halfway rounds up
  EXPECT_EQ(narrow_to_float(-1e300), -INFINITY);
  EXPECT_TRUE(std::isnan(narrow_to_float(kNaN)));
  EXPECT_EQ(saturate_to_float(1e300), FLT_MAX);
  EXPECT_EQ(saturate_to_float(-kInf), -FLT_MAX);
  EXPECT_EQ(saturate_to_float(2.25), 2.25f);
}

TEST(Numeric, TruncationSaturatesAndNaNGivesZero) {
  const struct {
    double v;
    int to_int;
    int to_int16;
  } cases[] = {
      {2.9, 2, 2},
      {-2.9, -2, -2},
      {40000.7, 40000, 32767},
      {-40000.7, -40000, -32768},
      {1e20, INT_MAX, 32767},
      {-1e20, INT_MIN, -32768},
      {kInf, INT_MAX, 32767},
      {kNaN, 0, 0},
      {2147483647.5, INT_MAX, 32767},
      {-2147483648.9, INT_MIN, -32768},
  };
  // Values past the int limits, such as 2147483647.5, must stop at the saturation tests, as
  // casting them would be undefined.
  for (const auto& c : cases) {
    EXPECT_EQ(truncate_saturated(c.v), c.to_int) << c.v;
    EXPECT_EQ(truncate_to_int16(c.v), c.to_int16) << c.v;
  }
  EXPECT_EQ(clamp_to_int(1LL << 40), INT_MAX);
  EXPECT_EQ(clamp_to_int(-(1LL << 40)), INT_MIN);
  EXPECT_EQ(clamp_to_int(-7), -7);
}

// Rounding without the library: the same double (sign of zero included) as
// std::round for halves, near-halves, huge values, the special values and many
// values drawn at random bit by bit.
TEST(Numeric, RoundHalfAwayMatchesTheLibrary) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                -1.5,
                                2.5,
                                -2.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                4503599627370495.5,
                                -4503599627370495.5,
                                0x1p52,
                                -0x1p52,
                                1e300,
                                -1e300,
                                kInf,
                                -kInf};
  // h takes 0.5, 2, 6.5, 20, 60.5 and so on; the doubles just beside each test the 0.5 comparisons
  // at their edges.
  for (double h = 0.5; h < 1e6; h = h * 3 + 0.5) {
    values.push_back(std::nextafter(h, 0.0));
    values.push_back(std::nextafter(h, 1e9));
    values.push_back(-std::nextafter(h, 0.0));
  }
  // A fixed-seed xorshift gives the same values on each run, each state read as raw double bits
  // and as a multiple of 1/8 between -125000 and 125000.
  uint64_t state = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double v;
    std::memcpy(&v, &state, sizeof v);
    values.push_back(v);
    values.push_back(static_cast<double>(static_cast<int64_t>(state % 2000001) - 1000000) / 8.0);
  }
  for (const double v : values) {
    const double want = std::round(v), got = round_half_away(v);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << v;
      continue;
    }
    ASSERT_EQ(got, want) << std::hexfloat << v;
    // ASSERT_EQ counts 0.0 and -0.0 as equal, so the sign bits are compared apart.
    ASSERT_EQ(std::signbit(got), std::signbit(want)) << std::hexfloat << v;
  }
}

}  // namespace
