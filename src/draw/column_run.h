// Where a run of places that fall in one pixel column ends: the batched drawers read
// the points or bars of a column in one go.
#pragma once

#include <cmath>

// Below 2^52 every whole place is exact as a double and one more is the next place.
inline constexpr double kExactPlaceLimit = 4503599627370496.0;  // 2^52

// The last place from `n` on, in whole steps, whose pixel column `column_of(place)` is
// still `x`, given that column_of(n) is x and that the column never falls as the place
// grows: found by doubling steps, then halving. `n` itself when it is no whole number
// below 2^52.
template <typename ColumnOf>
double last_place_in_column(double n, int x, ColumnOf column_of) {
  double last = n;
  if (n != std::floor(n) || std::fabs(n) >= kExactPlaceLimit) return last;
  double step = 1;
  while (last + step < kExactPlaceLimit && column_of(last + step) == x) {
    last += step;
    step *= 2;
  }
  double fails = last + step;
  while (fails - last > 1) {
    const double mid = last + std::floor((fails - last) / 2);
    if (column_of(mid) == x)
      last = mid;
    else
      fails = mid;
  }
  return last;
}
