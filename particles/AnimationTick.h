#pragma once

#include "particles/TickCanvas.h"
#include "particles/ParticleTable.h"
#include "particles/RandomSource.h"

namespace particles {

namespace rules {
inline constexpr int kActivationOdds = 45;     // a slot is activated on one draw in 45
inline constexpr int kLaunchHeight = 10;       // px above the bottom edge
inline constexpr int kFadingThreshold = 400;   // ParticleCount above which fading pixels and boosts appear
inline constexpr int kFadingDrawFloor = 350;   // a Random(ParticleCount) draw must exceed this
inline constexpr int kLargeThreshold = 550;    // ParticleCount above which ellipses appear
inline constexpr int kLargeDrawFloor = 440;
inline constexpr int kBoostOdds = 7;           // Random(7) = 1
inline constexpr int kBoostFactor = 10;
inline constexpr int kLargeOdds = 15;          // Random(15) = 1
inline constexpr int kLargeMinSize = 3;        // px
inline constexpr int kLargeSizes = 5;          // sizes 3 to 7
inline constexpr int kGravitySteps = 100;      // Random(100) / 5000 px per tick per tick
inline constexpr int kGravityDivisor = 5000;
inline constexpr int kDriftSteps = 180;        // Random(180) / 100 - 0.9 px per tick
inline constexpr int kDriftDivisor = 100;
inline constexpr long double kDriftOffset = 0.9L;
inline constexpr long double kFadeDivisor = 1.03L;
inline constexpr int kLaunchColors = 16777215; // any packed colour but white
} // namespace rules

// Whether a particle is still on the screen. Equality counts as inside; Size widens the test so
// an ellipse that has partly crossed the left or top edge is still erased and moved.
bool InBounds(const TParticle& particle, int screenWidth, int screenHeight);

// One fade step: the packed colour divided by 1.03 as one integer, rounded toward zero.
PackedColor FadedColor(PackedColor color);

// One tick of the animation, 20 ms of it: may activate one more slot, then for each active slot
// in ascending order either erases, moves, accelerates, fades and redraws the particle, or
// relaunches it once it has left the screen. Allocates nothing.
void AnimationTick(ParticleTable& table, TickCanvas& canvas, RandomSource& random);

} // namespace particles
