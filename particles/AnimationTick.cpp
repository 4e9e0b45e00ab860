#include "particles/AnimationTick.h"

#include "runtime/Trunc.h"

namespace particles {
namespace {

using runtime::Trunc;
using namespace rules;

constexpr PackedColor kBlack = 0;

// The one shape rule, used for both the erase and the draw, so that an erase covers exactly
// the pixels of the previous draw.
void Paint(const TParticle& p, TickCanvas& canvas, PackedColor color) {
  if (p.Size < kLargeMinSize) {
    canvas.SetPixel(Trunc(double{p.X}), Trunc(double{p.Y}), color);
  } else {
    canvas.SetFillColor(color);
    canvas.Ellipse(Trunc(double{p.X}), Trunc(double{p.Y}), Trunc(double{p.X} + p.Size), Trunc(double{p.Y} + p.Size));
  }
}

// Sizes 1, 3 and 6 fade; 0, 4, 5 and 7 keep their colour.
bool Fades(int size) { return size == 1 || (size > 1 && size % 3 == 0); }

void Fly(TParticle& p, TickCanvas& canvas, RandomSource& random) {
  // Erase before moving: the old position is only known now. Erasing paints black over
  // whatever lies there, other particles' pixels included; they come back when their owners
  // are drawn again.
  Paint(p, canvas, kBlack);
  p.X = static_cast<float>(double{p.X} + double{p.DX});
  p.Y = static_cast<float>(double{p.Y} + double{p.DY});
  p.DY = static_cast<float>(double{p.DY} + random.Random(kGravitySteps) / static_cast<double>(kGravityDivisor));
  if (Fades(p.Size) && p.Color > 0) {
    p.Color = FadedColor(p.Color);
  }
  Paint(p, canvas, p.Color);
}

void Launch(TParticle& p, const ParticleTable& table, RandomSource& random) {
  const int count = table.ParticleCount;
  p.DX = static_cast<float>(random.Random(kDriftSteps) / static_cast<long double>(kDriftDivisor) - kDriftOffset);
  p.DY = static_cast<float>(-2 - random.Random(2));
  p.X = static_cast<float>(table.ScreenWidth / 2.0);
  p.Y = static_cast<float>(table.ScreenHeight - kLaunchHeight);
  p.Size = (count > kFadingThreshold && random.Random(count) > kFadingDrawFloor) ? 1 : 0;
  p.Color = random.Random(kLaunchColors);
  if (count > kFadingThreshold && random.Random(count) > kFadingDrawFloor && random.Random(kBoostOdds) == 1) {
    p.DY = static_cast<float>(kBoostFactor * double{p.DY});
    p.DX = static_cast<float>(kBoostFactor * double{p.DX});
  }
  if (count > kLargeThreshold && random.Random(count) > kLargeDrawFloor && random.Random(kLargeOdds) == 1) {
    p.Size = static_cast<std::uint8_t>(kLargeMinSize + random.Random(kLargeSizes));
  }
}

} // namespace

// The packed colour is divided as one integer, not channel by channel: the value shrinks and
// the hue wanders with it, which is the look of a cooling spark. A colour is at most white, and
// for every value from 0 to white, dividing in double truncates to the same integer as dividing
// by the long double constant (a test checks them all), without the x87 unit's slow divide and
// rounding-mode switches that half the particles would pay on every tick.
PackedColor FadedColor(PackedColor color) {
  constexpr auto kFadeDivisorAsDouble = static_cast<double>(kFadeDivisor);
  if (color <= kLaunchColors) {
    return Trunc(color / kFadeDivisorAsDouble);
  }
  return Trunc(color / kFadeDivisor);
}

bool InBounds(const TParticle& p, int screenWidth, int screenHeight) {
  const double margin = 2 * p.Size;
  return double{p.X} + margin >= 0.0 && double{p.Y} + margin >= 0.0 && double{p.X} <= screenWidth &&
         double{p.Y} <= screenHeight;
}

void AnimationTick(ParticleTable& table, TickCanvas& canvas, RandomSource& random) {
  if (table.ParticleCount < kMaxParticles && random.Random(kActivationOdds) == 1) {
    ++table.ParticleCount;
  }
  const int count = table.ParticleCount;
  for (int i = 0; i < count; ++i) {
    TParticle& particle = table.Particles[static_cast<std::size_t>(i)];
    if (InBounds(particle, table.ScreenWidth, table.ScreenHeight)) {
      Fly(particle, canvas, random);
    } else {
      // Left the screen: what it drew last stays where it is, and it starts over.
      Launch(particle, table, random);
    }
  }
}

} // namespace particles
