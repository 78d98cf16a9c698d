#include "layout/describe.h"

#include <gtest/gtest.h>

#include <cmath>

// Six significant digits, never fewer decimals than the axis labels use, no
// trailing zeros beyond those, no "-0".
TEST(DescribeNumber, DecimalsOfTheAxisAndSixDigits) {
  const struct {
    double v;
    int decimals;
    const char* text;
  } cases[] = {
      {12, 0, "12"},
      {12, 2, "12.00"},
      {15.25, 0, "15.25"},
      {0.175f, 2, "0.175"},
      {0.1f, 2, "0.10"},
      {1.0 / 3, 0, "0.333333"},
      {-3.2f, 0, "-3.2"},
      {76.857142857, 0, "76.8571"},
      {1234567, 0, "1234567"},
      {999999.7, 0, "1000000"},
      {1e-9, 0, "0.000000001"},
      {0, 0, "0"},
      {0, 1, "0.0"},
      {-0.0, 0, "0"},
      {-1e-12, 2, "-0.000000000001"},
      {-4e-70, 0, "0"},
      {1e10, 0, "10000000000"},
      {INFINITY, 0, "infinity"},
      {-INFINITY, 3, "minus infinity"},
      {NAN, 0, "not a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_number(c.v, c.decimals), c.text) << c.v;
}
