#pragma once

// FOR BENCHMARKS ONLY, NOT THE PROGRAM'S CODE: a floor under the tick's cost. The animation's
// rules, copied from particles/AnimationTick.cpp, with nothing between them and the memory:
// pixels go straight into a raw 0xFFRRGGBB buffer, draws come straight from a PCG32 generator,
// there are no interfaces, no dirty tracking, and every call is inlined. What the program's
// tick costs above this is the price of its layers. trevan_tick_bench checks before it measures
// that this copy paints the same buffer as the real tick from the same seed, so the two cannot
// drift apart unnoticed.

#include "particles/AnimationTick.h"
#include "particles/ParticleTable.h"
#include "raster/Colors.h"
#include "raster/EllipseRows.h"
#include "runtime/Random.h"
#include "raster/StorePastCache.h"
#include "runtime/Trunc.h"

#include <algorithm>
#include <cstdint>

namespace bench {

class FloorTick {
public:
  FloorTick(std::uint32_t* pixels, int width, int height, std::uint64_t seed)
      : pixels_(pixels), width_(width), height_(height), generator_(seed) {}

  void Tick(particles::ParticleTable& table) {
    using namespace particles::rules;
    if (table.ParticleCount < particles::kMaxParticles && Random(kActivationOdds) == 1) {
      ++table.ParticleCount;
    }
    const int count = table.ParticleCount;
    for (int i = 0; i < count; ++i) {
      particles::TParticle& p = table.Particles[static_cast<std::size_t>(i)];
      const double margin = 2 * p.Size;
      if (double{p.X} + margin >= 0.0 && double{p.Y} + margin >= 0.0 && double{p.X} <= table.ScreenWidth &&
          double{p.Y} <= table.ScreenHeight) {
        Paint(p, 0);
        p.X = static_cast<float>(double{p.X} + double{p.DX});
        p.Y = static_cast<float>(double{p.Y} + double{p.DY});
        p.DY = static_cast<float>(double{p.DY} + Random(kGravitySteps) / static_cast<double>(kGravityDivisor));
        if ((p.Size == 1 || (p.Size > 1 && p.Size % 3 == 0)) && p.Color > 0) {
          p.Color = p.Color <= kLaunchColors ? runtime::Trunc(p.Color / static_cast<double>(kFadeDivisor))
                                             : runtime::Trunc(p.Color / kFadeDivisor);
        }
        Paint(p, p.Color);
      } else {
        Launch(p, table);
      }
    }
  }

private:
  int Random(int range) {
    return runtime::BoundedDraw([this] { return generator_.Next32(); }, range);
  }

  void Paint(const particles::TParticle& p, particles::PackedColor color) {
    const int x = runtime::Trunc(double{p.X});
    const int y = runtime::Trunc(double{p.Y});
    if (p.Size < particles::rules::kLargeMinSize) {
      if (static_cast<unsigned>(x) < static_cast<unsigned>(width_) && static_cast<unsigned>(y) < static_cast<unsigned>(height_)) {
        // Stored as the program's surface stores single pixels, so the two differ by their layers only.
        raster::StorePastCache(&pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)],
                                 raster::ToRgb32(color));
      }
      return;
    }
    Ellipse(x, y, runtime::Trunc(double{p.X} + p.Size), runtime::Trunc(double{p.Y} + p.Size), raster::ToRgb32(color));
  }

  void Span(int x, int y, int length, std::uint32_t rgb) {
    const int from = std::max(x, 0);
    const int to = std::min(x + length, width_);
    if (static_cast<unsigned>(y) < static_cast<unsigned>(height_) && from < to) {
      std::uint32_t* row = pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      std::fill(row + from, row + to, rgb);
    }
  }

  void Ellipse(int x1, int y1, int x2, int y2, std::uint32_t fill) {
    const int width = x2 - x1;
    const int height = y2 - y1;
    if (width <= 0 || height <= 0) {
      return;
    }
    constexpr std::uint32_t pen = raster::ToRgb32(raster::clBlack);
    const raster::EllipseRowRuns* cached = raster::CachedEllipseRows(width, height);
    for (int row = 0; row < height; ++row) {
      const raster::EllipseRowRuns r = cached != nullptr ? cached[row] : raster::EllipseRowAt(width, height, row);
      Span(x1 + r.first, y1 + row, r.fillFrom - r.first, pen);
      Span(x1 + r.fillFrom, y1 + row, r.fillTo - r.fillFrom, fill);
      Span(x1 + r.fillTo, y1 + row, r.end - r.fillTo, pen);
    }
  }

  void Launch(particles::TParticle& p, const particles::ParticleTable& table) {
    using namespace particles::rules;
    const int count = table.ParticleCount;
    p.DX = static_cast<float>(Random(kDriftSteps) / static_cast<long double>(kDriftDivisor) - kDriftOffset);
    p.DY = static_cast<float>(-2 - Random(2));
    p.X = static_cast<float>(table.ScreenWidth / 2.0);
    p.Y = static_cast<float>(table.ScreenHeight - kLaunchHeight);
    p.Size = (count > kFadingThreshold && Random(count) > kFadingDrawFloor) ? 1 : 0;
    p.Color = Random(kLaunchColors);
    if (count > kFadingThreshold && Random(count) > kFadingDrawFloor && Random(kBoostOdds) == 1) {
      p.DY = static_cast<float>(kBoostFactor * double{p.DY});
      p.DX = static_cast<float>(kBoostFactor * double{p.DX});
    }
    if (count > kLargeThreshold && Random(count) > kLargeDrawFloor && Random(kLargeOdds) == 1) {
      p.Size = static_cast<std::uint8_t>(kLargeMinSize + Random(kLargeSizes));
    }
  }

  std::uint32_t* pixels_;
  int width_;
  int height_;
  runtime::RandomGenerator generator_;
};

} // namespace bench
