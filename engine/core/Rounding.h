#pragma once
// Displayed percentages and counters round to the nearest integer with halves
// going to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2).
//
// Halves are decided on the exact value passed in, so where the product is
// formed matters: 0.545f * 100 is exactly 54.5 in float (-> 54) but
// 54.5000017 in double (-> 55). Callers pick the precision they mean.
#include <climits>
#include <cmath>

namespace engine {

inline int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  // Explicit rather than std::nearbyint, which follows whatever rounding mode
  // the process happens to be in. value - floor(value) is exact for doubles.
  const double down = std::floor(value);
  const double fraction = value - down;
  double rounded = down;
  if (fraction > 0.5) {
    rounded = down + 1;
  } else if (fraction == 0.5) {
    rounded = std::fmod(down, 2.0) == 0.0 ? down : down + 1;
  }
  return static_cast<int>(rounded);
}

}  // namespace engine
