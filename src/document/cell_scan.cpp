#include "document/cell_scan.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <system_error>

namespace {

// Whole numbers up to 2^24 are exact floats.
constexpr uint64_t kExactWhole = uint64_t{1} << 24;
// Digits stop adding to the whole number once it is past any exact one.
constexpr uint64_t kWholeLimit = uint64_t{1} << 40;

enum class Scan { number, none, unusual };

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads one "%f" conversion from `p` when the text is plain decimal: optional
// white space and sign, digits with an optional point, an optional exponent with
// digits. NONE when no number starts there (sscanf would fail as well); UNUSUAL for
// hex, inf/nan, an exponent mark without digits, or a value that does not convert
// cleanly, where only the C library itself gives the exact answer.
Scan scan_plain_float(const char*& p, float& out) {
  const char* s = p;
  while (is_scan_space(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  const char* start = s;
  char c = *s;
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return Scan::unusual;
  if (c == '0' && (s[1] == 'x' || s[1] == 'X')) return Scan::unusual;
  bool digits = false;
  // The digits as one whole number, and how many of them follow the point.
  uint64_t whole = 0;
  int decimals = 0;
  while (is_digit(*s)) {
    if (whole < kWholeLimit) whole = whole * 10 + static_cast<uint64_t>(*s - '0');
    ++s, digits = true;
  }
  if (*s == '.') {
    ++s;
    while (is_digit(*s)) {
      if (whole < kWholeLimit) whole = whole * 10 + static_cast<uint64_t>(*s - '0');
      ++s, ++decimals, digits = true;
    }
  }
  if (!digits) return Scan::none;
  if (*s == 'e' || *s == 'E') {
    const char* e = s + 1;
    if (*e == '+' || *e == '-') ++e;
    if (!is_digit(*e)) return Scan::unusual;
    while (is_digit(*e)) ++e;
    s = e;
  } else if (whole <= kExactWhole && decimals < static_cast<int>(std::size(kExactPowersOfTen))) {
    // Both numbers are exact floats, so one division rounds the quotient once: the
    // nearest float to the decimal, as the C library gives it.
    const float value = static_cast<float>(whole) / kExactPowersOfTen[decimals];
    out = negative ? -value : value;
    p = s;
    return Scan::number;
  }
  float value = 0;
  auto [end, ec] = std::from_chars(start, s, value);
  if (ec != std::errc() || end != s) return Scan::unusual;
  out = negative ? -value : value;
  p = s;
  return Scan::number;
}

}  // namespace

int scan_cell(const char* text, float& first, char& op, float& second) {
  const char* p = text;
  while (is_scan_space(*p)) ++p;
  if (*p == '\0') return EOF;  // input ends before the first conversion
  float a = 0, b = 0;
  switch (scan_plain_float(p, a)) {
    case Scan::none:
      return 0;
    case Scan::unusual:
      return std::sscanf(text, "%f %c %f", &first, &op, &second);
    case Scan::number:
      break;
  }
  while (is_scan_space(*p)) ++p;
  if (*p == '\0') {
    first = a;
    return 1;
  }
  char c = *p++;
  switch (scan_plain_float(p, b)) {
    case Scan::none:
      first = a;
      op = c;
      return 2;
    case Scan::unusual:
      return std::sscanf(text, "%f %c %f", &first, &op, &second);
    case Scan::number:
      break;
  }
  first = a;
  op = c;
  second = b;
  return 3;
}
