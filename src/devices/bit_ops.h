// The one set of one-bit pixel rules, used by the graphics layer on any device that
// offers rows and by the RAM and window devices: bit 0 shows the background colour
// (0 on those devices), bit 1 the foreground colour (1); replace mode sets or clears,
// xor mode inverts with the foreground, anything else changes nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "devices/graphics.h"

namespace one_bit {

constexpr Colour kBackground = Colour::background;
constexpr Colour kForeground = Colour::foreground;

enum class BitOp { none, clear, set, invert };

// What writing `colour` in `mode` does to a bit of a surface whose bits show
// `background` (0) and `foreground` (1).
inline BitOp bit_op(Colour colour, PixelMode mode, Colour background = kBackground,
                    Colour foreground = kForeground) {
  if (mode == PixelMode::replace && colour == background) return BitOp::clear;
  if (mode == PixelMode::replace && colour == foreground) return BitOp::set;
  if (mode == PixelMode::invert && colour == foreground) return BitOp::invert;
  return BitOp::none;
}

// The one place that turns an operation known only when running into one fixed when
// compiled: calls f.template operator()<Op>() (a lambda `[&]<BitOp Op>() {...}`), so
// that a loop inside it does not decide the operation at every byte. Does nothing
// for BitOp::none.
template <typename F>
inline void with_op(BitOp op, F&& f) {
  switch (op) {
    case BitOp::clear:
      f.template operator()<BitOp::clear>();
      break;
    case BitOp::set:
      f.template operator()<BitOp::set>();
      break;
    case BitOp::invert:
      f.template operator()<BitOp::invert>();
      break;
    case BitOp::none:
      break;
  }
}

// Applies the operation fixed at compile time to the bits of `byte` selected by `bits`.
template <BitOp Op>
inline void apply_bits(uint8_t& byte, unsigned bits) {
  if constexpr (Op == BitOp::clear) byte &= static_cast<uint8_t>(~bits);
  if constexpr (Op == BitOp::set) byte |= static_cast<uint8_t>(bits);
  if constexpr (Op == BitOp::invert) byte ^= static_cast<uint8_t>(bits);
}

// Bit x of a row (1 for the foreground).
inline int bit_at(const uint8_t* row, int x) {
  return (row[x >> 3] >> (x & 7)) & 1;
}

// Applies `op` to the bits of `byte` selected by `bits`.
inline void apply(BitOp op, uint8_t& byte, uint8_t bits) {
  with_op(op, [&]<BitOp Op>() { apply_bits<Op>(byte, bits); });
}

// Applies `op` to pixel x of a row of bits.
inline void apply_pixel(BitOp op, uint8_t* row, int x) {
  apply(op, row[x >> 3], static_cast<uint8_t>(1u << (x & 7)));
}

// Applies `op` to pixels x1..x2 (x1 <= x2) of a row of bits, whole bytes at a time:
// the same bits as applying it pixel by pixel.
inline void apply_span(BitOp op, uint8_t* row, int x1, int x2) {
  if (op == BitOp::none || x1 > x2) return;
  const int b1 = x1 >> 3, b2 = x2 >> 3;
  const auto first = static_cast<uint8_t>(0xFFu << (x1 & 7));
  const auto last = static_cast<uint8_t>(0xFFu >> (7 - (x2 & 7)));
  if (b1 == b2) {
    apply(op, row[b1], first & last);
    return;
  }
  apply(op, row[b1], first);
  if (op == BitOp::invert) {
    for (int b = b1 + 1; b < b2; ++b) row[b] ^= 0xFF;
  } else if (b2 > b1 + 1) {
    std::memset(row + b1 + 1, op == BitOp::set ? 0xFF : 0x00, static_cast<size_t>(b2 - b1 - 1));
  }
  apply(op, row[b2], last);
}

// Applies `op` to pixel x of rows y1..y2 (y1 <= y2); rows[y] is row y's bytes.
template <typename Rows>
inline void apply_column(BitOp op, Rows& rows, int x, int y1, int y2) {
  const int byte = x >> 3;
  const unsigned bit = 1u << (x & 7);
  with_op(op, [&]<BitOp Op>() {
    for (int y = y1; y <= y2; ++y) apply_bits<Op>(rows[y][byte], bit);
  });
}

}  // namespace one_bit
