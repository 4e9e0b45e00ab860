#pragma once

#include "particles/Particle.h"

#include <array>
#include <cstdint>

namespace particles {

inline constexpr int kMaxParticles = 1000;

// The whole state of the animation. Slots 0 to ParticleCount - 1 are active; the count only
// grows, one slot at a time, and slots are reused by relaunching, never freed. The screen size
// bounds every particle: the form's screen, read at start-up, or the window of a screen saver,
// given anew whenever that window changes size (app/TargetStart.cpp).
struct ParticleTable {
  std::array<TParticle, kMaxParticles> Particles{};
  std::int32_t ParticleCount = 0;
  std::int32_t ScreenWidth = 0;
  std::int32_t ScreenHeight = 0;
};

// Parks every slot at X = -1, just outside the left edge, so that each one is launched on its
// first visit instead of being drawn with left-over values.
void ParkAllSlots(ParticleTable& table);

// The table as the form's start-up leaves it on a screenWidth x screenHeight screen: no slot
// active, every slot parked. For running the tick without the form (tests, benchmarks); the
// form's FormCreate takes the same steps in its own order, between those on the window.
ParticleTable StartedTable(int screenWidth, int screenHeight);

} // namespace particles
