#include "e2e/SprayEnvelope.h"

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

// The rules' numbers, written out here on purpose rather than taken from the program.
constexpr double kLaunchHeight = 10.0;     // px above the bottom edge
constexpr double kDriftLeft = -0.90;       // px per tick
constexpr double kDriftRight = 0.89;       // px per tick
constexpr double kBoost = 10.0;
constexpr double kGravityMax = 99.0 / 5000.0; // px per tick, per tick
constexpr long kBoostFromTick = 401;       // ParticleCount > 400 at the launch
constexpr long kEllipsesFromTick = 551;    // ParticleCount > 550 at the launch
constexpr int kLargestSize = 7;            // px
constexpr double kMargin = 2.0;            // px, for float positions

struct Family {
  double rise;     // DY0, px per tick
  double boost;    // 1 or 10
  long firstTick;  // the earliest tick such a launch can happen on
};

constexpr Family kFamilies[] = {
    {-2.0, 1.0, 1},
    {-3.0, 1.0, 1},
    {-2.0, kBoost, kBoostFromTick},
    {-3.0, kBoost, kBoostFromTick},
};

} // namespace

SprayEnvelope::SprayEnvelope(int screenWidth, int screenHeight)
    : width_(screenWidth), height_(screenHeight), launchX_(screenWidth / 2.0), launchY_(screenHeight - kLaunchHeight) {}

std::vector<SprayEnvelope::Span> SprayEnvelope::At(long ticks) const {
  std::vector<Span> rows(static_cast<std::size_t>(std::max(height_, 0)));
  const int extent = ticks >= kEllipsesFromTick ? kLargestSize : 1; // what a mark covers beyond (Trunc X, Trunc Y)
  for (const Family& family : kFamilies) {
    const long oldest = ticks - family.firstTick;
    const double rise = family.rise * family.boost;
    for (long k = 1; k <= oldest; ++k) {
      const double kd = static_cast<double>(k);
      const double fastest = launchY_ + kd * rise;
      const double slowest = fastest + kGravityMax * kd * (kd - 1.0) / 2.0;
      const double left = launchX_ + kd * kDriftLeft * family.boost;
      const double right = launchX_ + kd * kDriftRight * family.boost;

      const int top = std::max(0, static_cast<int>(std::floor(fastest - 1.0 - kMargin)));
      const int bottom = std::min(height_ - 1, static_cast<int>(std::ceil(slowest + extent + kMargin)));
      const int x1 = static_cast<int>(std::floor(left - 1.0 - kMargin));
      const int x2 = static_cast<int>(std::ceil(right + extent + kMargin));
      for (int y = top; y <= bottom; ++y) {
        Span& span = rows[static_cast<std::size_t>(y)];
        if (span.Empty()) {
          span = {x1, x2};
        } else {
          span.left = std::min(span.left, x1);
          span.right = std::max(span.right, x2);
        }
      }
      // Even the slowest riser of this launch has left through the top: none can be older.
      if (slowest + 2.0 * kLargestSize < 0.0) {
        break;
      }
    }
  }
  return rows;
}

} // namespace e2e
