// Number scanning for the chart description reader: the conversions its scan
// formats make, done without sscanf on plain decimal text (the common case) and
// handed to the C library for anything unusual, so every result is exactly the
// C library's.
#pragma once

// Scans `text` as sscanf(text, "%f %c %f", &first, &op, &second) does and returns
// the same count (EOF for blank text, else 0 to 3); outputs past the count are
// left unchanged.
int scan_cell(const char* text, float& first, char& op, float& second);

// True for the characters the C library's scanf skips as white space.
inline bool is_scan_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
