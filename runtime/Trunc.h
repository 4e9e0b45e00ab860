#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace runtime {

// Conversion toward zero: 2.9 gives 2, -0.5 gives 0. Values beyond the int range saturate and
// NaN gives 0, so a runaway value can never become undefined behaviour in a pixel address.
// Generic so the hot path's doubles stay off the slower long double unit.
template <std::floating_point Real>
int Trunc(Real v) {
  constexpr Real kMin = std::numeric_limits<int>::min();
  constexpr Real kMax = std::numeric_limits<int>::max();
  if (!(v > kMin - 1)) {
    return std::isnan(v) ? 0 : std::numeric_limits<int>::min();
  }
  if (!(v < kMax + 1)) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(v);
}

} // namespace runtime
