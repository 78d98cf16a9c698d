#include "layout/describe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// A number's digits are printf's "%.*f" digits, rounding included (ties of exact
// binary halves, the largest doubles, numbers just below a power of ten): random
// doubles of every size and sign against printf itself, at every number of decimals.
TEST(DescribeNumber, DigitsAreThoseOfPrintf) {
  uint64_t state = 7;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state;
  };
  for (int round = 0; round < 20000; ++round) {
    double v;
    switch (round % 4) {
      case 0:  // any finite double
        do v = std::bit_cast<double>(next());
        while (!std::isfinite(v));
        break;
      case 1:  // a half, a quarter, ... of a whole number: ties to round
        v = static_cast<double>(static_cast<int64_t>(next() % 2000001) - 1000000) /
            static_cast<double>(1 << (next() % 12));
        break;
      case 2:  // next to a power of ten
        v = std::nextafter(std::pow(10.0, static_cast<double>(next() % 40) - 20),
                           next() % 2 ? 0.0 : 1e300);
        break;
      default:  // chart-sized values
        v = (static_cast<double>(next() % 100000000) - 5e7) / 1000.0;
        break;
    }
    const int decimals = static_cast<int>(next() % 61);
    std::vector<char> printed(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, v)) +
                              1);
    std::snprintf(printed.data(), printed.size(), "%.*f", decimals, v);
    ASSERT_EQ(fixed_digits(v, decimals), printed.data())
        << std::hexfloat << v << " with " << decimals << " decimals";
  }
}
