#include "document/saved_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "document/cell_scan.h"
#include "document/document.h"

namespace {

// True when the reader's number scan gives back exactly `v` from `text`.
bool reads_back(const char* text, float v) {
  float r = 0, second = 0;
  char op = 0;
  if (scan_cell(text, r, op, second) < 1) return false;
  if (std::isnan(v)) return std::isnan(r);
  return r == v && std::signbit(r) == std::signbit(v);
}

// The shortest text that reads back as `v`.
std::string shortest_text(float v) {
  char text[64];
  auto end = std::to_chars(text, text + sizeof text - 1, v).ptr;
  return std::string(text, end);
}

std::string fixed_text(float v) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof text) return std::string(text, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%f", static_cast<double>(v));
  big.resize(static_cast<size_t>(n));
  return big;
}

// `v` to `digits` significant digits in as few characters as the scan reads: no "+"
// or leading zeros in the exponent, no zero before the point.
std::string compact_text(float v, int digits) {
  if (!std::isfinite(v)) return shortest_text(v);
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
  std::string s = text;
  const size_t e = s.find('e');
  if (e != std::string::npos) {
    size_t p = e + 1;
    if (s[p] == '+') s.erase(p, 1);
    if (s[p] == '-') ++p;
    while (p + 1 < s.size() && s[p] == '0') s.erase(p, 1);
  }
  const size_t start = s[0] == '-' ? 1 : 0;
  if (s.compare(start, 2, "0.") == 0) s.erase(start, 1);
  return s;
}

std::string cell_text(float v, int digits) {
  if (v == MISSING_VALUE) return std::string();
  if (v == OMIT_VALUE) return "OMIT";
  std::string best = saved_number(v);
  if (digits == 0) return best;
  std::string fixed = fixed_text(v);
  if (fixed.size() < best.size()) best = fixed;
  if (digits < 9) {
    std::string compact = compact_text(v, digits);
    if (compact.size() < best.size()) best = compact;
  }
  return best;
}

}  // namespace

std::string saved_number(float v) {
  std::string fixed = fixed_text(v);
  if (reads_back(fixed.c_str(), v)) return fixed;
  return shortest_text(v);
}

std::string saved_cells(const float* row, int column_count, size_t room, bool* exact) {
  std::string line;
  // 0: exact; 9: "%f" where shorter; 8 to 1: that many significant digits at most.
  for (int digits : {0, 9, 8, 7, 6, 5, 4, 3, 2, 1}) {
    line.clear();
    for (int c = 0; c < column_count; ++c) {
      if (c > 0) line += ',';
      line += cell_text(row[c], digits);
    }
    if (exact) *exact = digits == 0;
    if (line.size() <= room) break;
  }
  return line;
}

bool is_blank_line(const std::string& text) {
  for (char c : text) {
    if (!is_scan_space(c)) return false;
  }
  return true;
}
