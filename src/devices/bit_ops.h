// Pixel rules shared by the one-bit surfaces (the RAM device and the window device):
// colour 0 is the background (bit 0), colour 1 the foreground (bit 1); replace mode
// sets or clears, xor mode inverts with the foreground, anything else changes nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "devices/graphics.h"

namespace one_bit {

constexpr int kBackground = 0;
constexpr int kForeground = 1;

enum class BitOp { kNone, kClear, kSet, kInvert };

// What writing `colour` in `mode` does to a bit.
inline BitOp bit_op(int colour, int mode) {
  if (mode == FG_MODE_REPLACE && colour == kBackground) return BitOp::kClear;
  if (mode == FG_MODE_REPLACE && colour == kForeground) return BitOp::kSet;
  if (mode == FG_MODE_XOR && colour == kForeground) return BitOp::kInvert;
  return BitOp::kNone;
}

// Applies `op` to the bits of `byte` selected by `bits`.
inline void apply(BitOp op, uint8_t& byte, uint8_t bits) {
  switch (op) {
    case BitOp::kClear: byte &= static_cast<uint8_t>(~bits); break;
    case BitOp::kSet: byte |= bits; break;
    case BitOp::kInvert: byte ^= bits; break;
    case BitOp::kNone: break;
  }
}

// Applies `op` to pixels x1..x2 (x1 <= x2) of a row of bits, whole bytes at a time:
// the same bits as applying it pixel by pixel.
inline void apply_span(BitOp op, uint8_t* row, int x1, int x2) {
  if (op == BitOp::kNone || x1 > x2) return;
  const int b1 = x1 >> 3, b2 = x2 >> 3;
  const auto first = static_cast<uint8_t>(0xFFu << (x1 & 7));
  const auto last = static_cast<uint8_t>(0xFFu >> (7 - (x2 & 7)));
  if (b1 == b2) {
    apply(op, row[b1], first & last);
    return;
  }
  apply(op, row[b1], first);
  if (op == BitOp::kInvert) {
    for (int b = b1 + 1; b < b2; ++b) row[b] ^= 0xFF;
  } else if (b2 > b1 + 1) {
    std::memset(row + b1 + 1, op == BitOp::kSet ? 0xFF : 0x00, static_cast<size_t>(b2 - b1 - 1));
  }
  apply(op, row[b2], last);
}

}  // namespace one_bit
