// Named numeric conversions: every narrowing of a value the program computes goes
// through one of these, so that no input can make a conversion undefined and each
// rule lives in one place.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

// A double as a float, rounded as the hardware rounds; beyond the float range (from
// halfway past the largest float on) it is an infinity of its sign, not undefined.
inline float narrow_to_float(double v) {
  constexpr double overflow = 0x1.ffffffp127;  // halfway between FLT_MAX and the next power
  if (v >= overflow) return std::numeric_limits<float>::infinity();
  if (v <= -overflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// A double as a float, held inside the float range: beyond it, the largest float of
// its sign.
inline float saturate_to_float(double v) {
  constexpr double limit = 0x1.fffffep127;  // FLT_MAX
  if (v > limit) return static_cast<float>(limit);
  if (v < -limit) return static_cast<float>(-limit);
  return static_cast<float>(v);
}

// Truncation toward zero to an int, saturating at the int range; NaN gives 0.
inline int truncate_saturated(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Truncation toward zero to 16 bits, saturating at -32768 and 32767; NaN gives 0.
inline int16_t truncate_to_int16(double v) {
  if (!(v == v)) return 0;
  if (v <= -32768.0) return -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

// A wide integer held inside the int range.
inline int clamp_to_int(long long v) {
  return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// std::round (halves away from zero) without a call into the maths library: the same
// value for every double, as the ellipse's many points ask it.
inline double round_half_away(double v) {
  // From 2^52 on every double is a whole number (and NaN and the infinities stay).
  if (!(v < 0x1p52 && v > -0x1p52)) return v;
  const double whole = static_cast<double>(static_cast<int64_t>(v));  // toward zero
  const double part = v - whole;                                      // exact
  if (part >= 0.5) return whole + 1.0;
  if (part <= -0.5) return whole - 1.0;
  return whole == 0.0 ? std::copysign(0.0, v) : whole;
}
