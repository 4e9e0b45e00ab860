#pragma once

#include <cmath>
#include <limits>

namespace platform {

// Conversion toward zero: 2.9 gives 2, -0.5 gives 0. Values beyond the int range saturate and
// NaN gives 0, so a runaway value can never become undefined behaviour in a pixel address.
inline int Trunc(long double v) {
  constexpr long double kMin = std::numeric_limits<int>::min();
  constexpr long double kMax = std::numeric_limits<int>::max();
  if (!(v > kMin - 1.0L)) {
    return std::isnan(v) ? 0 : std::numeric_limits<int>::min();
  }
  if (!(v < kMax + 1.0L)) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(v);
}

// The pixel coordinates of the hot path are doubles; this overload keeps them off the x87 unit.
inline int Trunc(double v) {
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  if (!(v > kMin - 1.0)) {
    return std::isnan(v) ? 0 : std::numeric_limits<int>::min();
  }
  if (!(v < kMax + 1.0)) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(v);
}

} // namespace platform
