#include "platform/numeric.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numeric, FloatNarrowingRoundsOrGoesToInfinity) {
  EXPECT_EQ(narrow_to_float(1.5), 1.5f);
  EXPECT_EQ(narrow_to_float(static_cast<double>(FLT_MAX) * 1.0000000001), FLT_MAX);  // rounds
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
  for (const auto& c : cases) {
    EXPECT_EQ(truncate_saturated(c.v), c.to_int) << c.v;
    EXPECT_EQ(truncate_to_int16(c.v), c.to_int16) << c.v;
  }
  EXPECT_EQ(clamp_to_int(1LL << 40), INT_MAX);
  EXPECT_EQ(clamp_to_int(-(1LL << 40)), INT_MIN);
  EXPECT_EQ(clamp_to_int(-7), -7);
}

}  // namespace
