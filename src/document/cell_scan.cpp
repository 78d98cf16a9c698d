#include "document/cell_scan.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace {

enum class Scan { NUMBER, NONE, UNUSUAL };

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
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return Scan::UNUSUAL;
  if (c == '0' && (s[1] == 'x' || s[1] == 'X')) return Scan::UNUSUAL;
  bool digits = false;
  while (is_digit(*s)) ++s, digits = true;
  if (*s == '.') {
    ++s;
    while (is_digit(*s)) ++s, digits = true;
  }
  if (!digits) return Scan::NONE;
  if (*s == 'e' || *s == 'E') {
    const char* e = s + 1;
    if (*e == '+' || *e == '-') ++e;
    if (!is_digit(*e)) return Scan::UNUSUAL;
    while (is_digit(*e)) ++e;
    s = e;
  }
  float value = 0;
  auto [end, ec] = std::from_chars(start, s, value);
  if (ec != std::errc() || end != s) return Scan::UNUSUAL;
  out = negative ? -value : value;
  p = s;
  return Scan::NUMBER;
}

}  // namespace

int scan_cell(const char* text, float& first, char& op, float& second) {
  const char* p = text;
  while (is_scan_space(*p)) ++p;
  if (*p == '\0') return EOF;  // input ends before the first conversion
  float a = 0, b = 0;
  switch (scan_plain_float(p, a)) {
    case Scan::NONE:
      return 0;
    case Scan::UNUSUAL:
      return std::sscanf(text, "%f %c %f", &first, &op, &second);
    case Scan::NUMBER:
      break;
  }
  while (is_scan_space(*p)) ++p;
  if (*p == '\0') {
    first = a;
    return 1;
  }
  char c = *p++;
  switch (scan_plain_float(p, b)) {
    case Scan::NONE:
      first = a;
      op = c;
      return 2;
    case Scan::UNUSUAL:
      return std::sscanf(text, "%f %c %f", &first, &op, &second);
    case Scan::NUMBER:
      break;
  }
  first = a;
  op = c;
  second = b;
  return 3;
}
