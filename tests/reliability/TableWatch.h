#pragma once

#include "particles/ParticleTable.h"
#include "reliability/CheckingCanvas.h"

#include <cmath>
#include <string>

// What must hold after every tick, whatever the draws. Check returns what failed, or nothing;
// it allocates nothing while all is well, so a long run measures the tick and not the watch.
class TableWatch {
public:
  explicit TableWatch(const particles::ParticleTable& table) : count_(table.ParticleCount) {}

  std::string Check(const particles::ParticleTable& table, long shapesThisTick) {
    using namespace rules_as_written;
    const int count = table.ParticleCount;
    if (count < count_) {
      return "ParticleCount fell from " + std::to_string(count_) + " to " + std::to_string(count);
    }
    if (count > count_ + 1) {
      return "ParticleCount grew by more than one, to " + std::to_string(count);
    }
    if (count > particles::kMaxParticles) {
      return "ParticleCount " + std::to_string(count) + " exceeds the table";
    }
    count_ = count;
    // At most one erase and one draw for each active slot.
    if (shapesThisTick > 2L * count) {
      return std::to_string(shapesThisTick) + " shapes painted for " + std::to_string(count) + " active slots";
    }
    for (int i = 0; i < particles::kMaxParticles; ++i) {
      const particles::TParticle& p = table.Particles[static_cast<std::size_t>(i)];
      if (i >= count) {
        // Untouched until activated: parked at X = -1 with the load-time zeros.
        if (p.X != -1.0F || p.Y != 0.0F || p.DX != 0.0F || p.DY != 0.0F || p.Size != 0 || p.Color != 0) {
          return "inactive " + Describe(i, p);
        }
        continue;
      }
      if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.DX) || !std::isfinite(p.DY)) {
        return "non-finite " + Describe(i, p);
      }
      if (p.Color < 0 || p.Color >= kWhite) {
        return "colour out of range in " + Describe(i, p);
      }
      if (p.Size == 2 || p.Size > kLargestSize) {
        return "impossible size in " + Describe(i, p);
      }
      // Drift is never changed after the launch; gravity only ever adds to the rise.
      if (std::fabs(p.DX) > kFastestDrift + 1e-4 || p.DY < -kFastestRise - 1e-4) {
        return "impossible velocity in " + Describe(i, p);
      }
    }
    return {};
  }

private:
  static std::string Describe(int i, const particles::TParticle& p) {
    return "slot " + std::to_string(i) + ": X " + std::to_string(p.X) + " Y " + std::to_string(p.Y) + " DX " +
           std::to_string(p.DX) + " DY " + std::to_string(p.DY) + " Size " + std::to_string(p.Size) + " Color " +
           std::to_string(p.Color);
  }

  int count_;
};
