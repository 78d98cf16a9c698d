/*
 * Checks the cell scanner against the C library. scan_cell must give the same count and the same
 * output bits as sscanf with "%f %c %f" on hand-picked cells, on random strings from a small
 * alphabet, and on random plain decimals. scan_plain_decimal must accept exactly the decimals its
 * rule describes and convert them to the value sscanf gives.
 */
#include "document/cell_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// The count and the three outputs of one scan, compared as a whole.
struct Scanned {
  int count;
  float first, second;
  char op;
};

Scanned ours(const char* text) {
  // Both runners start from the same sentinel outputs, so any output a scan leaves unchanged must
  // also match.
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
  // Digits, points and signs appear more than once so they are drawn more often. The letters build
  // starts of inf and nan. The trailing NUL is kept out of the draw by the upper bound sizeof
  // alphabet - 2.
  const char alphabet[] = "0123456789012345678.....eE+-+- *x/,iInNaf\t";
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> length(0, 14);
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    // ASSERT stops at the first mismatch, so one fault does not report thousands of failures.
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
    // Every third case is a whole number within 40 of 2^24, and the loop condition adds no digits
    // to it. Other cases start from one digit and add up to eleven more.
    std::string whole = std::to_string(i % 3 == 0 ? (1 << 24) + near(rng) : digit(rng));
    for (int n = digits(rng) - 1; n > 0 && i % 3 != 0; --n)
      whole += static_cast<char>('0' + digit(rng));
    const int decimals = digits(rng) - 1;
    // Places the point `decimals` digits from the end, or before all digits when there are fewer.
    // For example, "12345" with 2 decimals gives "123.45", and with 7 decimals the point index is
    // 0, giving ".12345".
    const size_t point = whole.size() > static_cast<size_t>(decimals) ? whole.size() - decimals : 0;
    std::string text = whole.substr(0, point) + "." + whole.substr(point);
    if (i % 5 == 0) text = "-" + text;
    if (i % 7 == 0) text = "0" + text;
    ASSERT_TRUE(same_as_libc(text));
    // Appending "-" and the digits drives the operator and second-number path of scan_cell.
    ASSERT_TRUE(same_as_libc(text + "-" + whole));
  }
}

// The quick conversion against a plain statement of what it takes (a sign, one to nine
// digits with at most one point, a whole number of at most 2^24) and against the C
// library's value for the number, on decimals of every shape and what may follow them.
TEST(CellScan, PlainDecimalsConvertAsTheCLibraryDoes) {
  std::mt19937 rng(77);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const char* const signs[] = {"", "", "", "-", "+"};
  const char* const after[] = {"", ",", ":", ",5", "e3", "E", " ", "x", ".", "-", "\r"};
  int taken = 0;
  for (int i = 0; i < 1000000; ++i) {
    std::string whole, fraction;
    // Whole parts usually have up to five digits, and a quarter of the time up to twelve, so
    // counts past the nine-digit limit occur.
    const int whole_digits = pick(4) == 0 ? pick(13) : pick(6);
    for (int n = 0; n < whole_digits; ++n) whole += static_cast<char>('0' + pick(10));
    if (pick(4) == 0 && !whole.empty()) whole[0] = '0';  // leading zeros
    const bool point = pick(3) != 0;
    const int fraction_digits = point ? (pick(4) == 0 ? pick(13) : pick(5)) : 0;
    for (int n = 0; n < fraction_digits; ++n) fraction += static_cast<char>('0' + pick(10));
    const std::string number = signs[pick(5)] + whole + (point ? "." : "") + fraction;
    std::string text = number + after[pick(std::size(after))];
    if (!point && text[number.size()] == '.') text.pop_back();  // the point would be the number's

    const std::string digits = whole + fraction;
    // Restates the acceptance rule independently. For example, "16777217" is over 2^24 and is
    // refused, and an empty digit string is refused before stoul sees it.
    const bool plain = !digits.empty() && digits.size() <= 9 && std::stoul(digits) <= (1u << 24);
    float value = -99;
    const char* end = scan_plain_decimal(text.c_str(), value);
    if (!plain) {
      ASSERT_EQ(end, nullptr) << text;
      // A refusal must leave `out` untouched.
      ASSERT_EQ(value, -99) << text;
      continue;
    }
    ++taken;
    ASSERT_EQ(end, text.c_str() + number.size()) << text;
    float expected = 0;
    ASSERT_EQ(std::sscanf(number.c_str(), "%f", &expected), 1) << text;
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << ": " << value;
    // The number alone, with nothing after it, must scan as one conversion with the same bits.
    const Scanned cell = ours(number.c_str());
    ASSERT_EQ(cell.count, 1) << text;
    ASSERT_EQ(std::memcmp(&value, &cell.first, sizeof value), 0) << text;
  }
  // Over half of the million cases must take the quick path, so acceptance is really exercised.
  EXPECT_GT(taken, 500000);
}

}  // namespace
