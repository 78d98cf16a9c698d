// Pixel rules shared by the one-bit surfaces (the RAM device and the window device):
// colour 0 is the background (bit 0), colour 1 the foreground (bit 1); replace mode
// sets or clears, xor mode inverts with the foreground, anything else changes nothing.
#pragma once

#include <cstdint>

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

}  // namespace one_bit
