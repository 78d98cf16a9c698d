// Number scanning for the chart description reader: the conversions its scan
// formats make, done without sscanf on plain decimal text (the common case) and
// handed to the C library for anything unusual, so every result is exactly the
// C library's.
#pragma once

#include <cstdint>

// Scans `text` as sscanf(text, "%f %c %f", &first, &op, &second) does and returns
// the same count (EOF for blank text, else 0 to 3); outputs past the count are
// left unchanged.
int scan_cell(const char* text, float& first, char& op, float& second);

// True for the characters the C library's scanf skips as white space.
inline bool is_scan_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Powers of ten up to 10^10: exact floats.
inline constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The quick conversion of the commonest cell: an optional sign, then one to nine
// digits with at most one point among or after them, as a whole number of at most
// 2^24. Returns the end of the number with its value in `out` (the value scan_cell
// gives for the number alone), or null, leaving `out` unchanged, for anything else;
// the caller checks what follows the number.
inline const char* scan_plain_decimal(const char* p, float& out) {
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  // The digits as one whole number (it may wrap past nine digits, which are refused).
  uint32_t whole = 0;
  const char* digits = p;
  for (uint32_t d; (d = static_cast<uint32_t>(static_cast<unsigned char>(*p)) - '0') < 10; ++p) {
    whole = whole * 10 + d;
  }
  long count = p - digits;
  long decimals = 0;
  if (*p == '.') {
    const char* fraction = ++p;
    for (uint32_t d; (d = static_cast<uint32_t>(static_cast<unsigned char>(*p)) - '0') < 10; ++p) {
      whole = whole * 10 + d;
    }
    decimals = p - fraction;
    count += decimals;
  }
  if (count == 0 || count > 9 || whole > (uint32_t{1} << 24)) return nullptr;
  // Both numbers are exact floats, so the one division rounds once: the nearest float
  // to the decimal, as the C library gives it.
  const float value = static_cast<float>(whole) / kExactPowersOfTen[decimals];
  out = negative ? -value : value;
  return p;
}
