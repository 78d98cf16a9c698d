#include "document/cell_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

struct Scanned {
  int count;
  float first, second;
  char op;
};

Scanned ours(const char* text) {
  Scanned s{0, -99, -99, '?'};
  s.count = scan_cell(text, s.first, s.op, s.second);
  return s;
}

Scanned libc(const char* text) {
  Scanned s{0, -99, -99, '?'};
  s.count = std::sscanf(text, "%f %c %f", &s.first, &s.op, &s.second);
  return s;
}

// Same count and the same bits in every output (so -0 and NaN payloads count).
::testing::AssertionResult same_as_libc(const std::string& text) {
  Scanned a = ours(text.c_str()), b = libc(text.c_str());
  if (a.count == b.count && std::memcmp(&a.first, &b.first, sizeof(float)) == 0 &&
      std::memcmp(&a.second, &b.second, sizeof(float)) == 0 && a.op == b.op) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "\"" << text << "\": ours " << a.count << " " << a.first << " '" << a.op << "' "
         << a.second << ", libc " << b.count << " " << b.first << " '" << b.op << "' " << b.second;
}

TEST(CellScan, MatchesTheCLibraryOnKnownCases) {
  const char* cases[] = {
      "5",
      " 7 ",
      "-0",
      "+.5",
      ".",
      "-",
      "5.",
      ".5e1",
      "5.e3",
      "5e",
      "5e+",
      "5E-",
      "100ergs",
      "1e5x",
      "1e5.3",
      "5-3",
      "5 - 3",
      "3x4",
      "5 e",
      "5 e3",
      "5+-3",
      "5 +- 3",
      "--5",
      "+-5",
      "0x1p3",
      "0X1",
      "0x",
      "0xg",
      "5+0x10",
      "inf",
      "-Infinity",
      "nan",
      "NAN(12)",
      "5-inf",
      "n/a",
      "abc",
      "1e50",
      "-1e50",
      "1e-50",
      "1.5e-45",
      "3.4028235e38",
      "3.4028236e38",
      "0.1",
      "16777217",
      "123456789012345678901234567890",
      "0.000000000000000000000000000001",
      "1,2",
      "5..3",
      "5 ",
      "\t\v\f\r 9",
      "",
      "   ",
      "1e99999999999999999999",
      "00000000000000000000000000001.5",
      "7 junk",
  };
  for (const char* c : cases) EXPECT_TRUE(same_as_libc(c));
}

TEST(CellScan, MatchesTheCLibraryOnGeneratedCells) {
  const char alphabet[] = "0123456789012345678.....eE+-+- *x/,iInNaf\t";
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> length(0, 14);
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    ASSERT_TRUE(same_as_libc(text));
  }
}

// Plain decimals around the edges of the quick conversion: whole numbers near 2^24,
// up to eleven digits after the point, leading zeros.
TEST(CellScan, MatchesTheCLibraryOnPlainDecimals) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> digits(1, 12);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> near(-40, 40);
  for (int i = 0; i < 200000; ++i) {
    std::string whole = std::to_string(i % 3 == 0 ? (1 << 24) + near(rng) : digit(rng));
    for (int n = digits(rng) - 1; n > 0 && i % 3 != 0; --n)
      whole += static_cast<char>('0' + digit(rng));
    const int decimals = digits(rng) - 1;
    const size_t point = whole.size() > static_cast<size_t>(decimals) ? whole.size() - decimals : 0;
    std::string text = whole.substr(0, point) + "." + whole.substr(point);
    if (i % 5 == 0) text = "-" + text;
    if (i % 7 == 0) text = "0" + text;
    ASSERT_TRUE(same_as_libc(text));
    ASSERT_TRUE(same_as_libc(text + "-" + whole));
  }
}

}  // namespace
