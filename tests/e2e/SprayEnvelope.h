#pragma once

#include <vector>

namespace e2e {

// Where the fountain can have painted a non-black pixel by a given tick, on a given screen:
// for each row, the one run of columns it may reach (empty where it cannot reach at all).
//
// The derivation, from the animation's rules alone (nothing here is taken from the program):
//
// A particle is launched at X0 = ScreenWidth / 2, Y0 = ScreenHeight - 10 with a drift DX in
// [-0.90, +0.89] and a rise DY0 of -2 or -3 px per tick; a boosted one has ten times both,
// DX in [-9.0, +8.9] and DY0 -20 or -30. Nothing is painted on the launch tick. On each later
// tick it moves by (DX, DY) and only then has DY grow by a gravity step g in [0, 0.0198]. After
// k moves it is therefore at
//     X_k = X0 + k * DX
//     Y_k = Y0 + k * DY0 + sum over j < k of (k - j) * g_j,
// so, whatever the draws, X_k lies in [X0 - 0.9 k, X0 + 0.89 k] (boosted: [X0 - 9 k,
// X0 + 8.9 k]) and Y_k in [Y0 + k DY0, Y0 + k DY0 + 0.0198 k (k - 1) / 2]. DX and the gravity
// draws are independent, so for each age k the reachable positions fill that whole box, and
// the reachable set is the union of the boxes over the ages a particle can have.
//
// Ages are bounded by time, which is what makes this a cone and not the whole screen: the
// tick activates at most one slot per tick and the timer ticks at most once per 20 ms, so T
// ticks after start-up no particle is older than T. Boosts need ParticleCount above 400 at the
// launch, so they can exist only from tick 401 on and are at most T - 401 ticks old; ellipses
// (up to 7 px across) need ParticleCount above 550, so before tick 551 every mark is a single
// pixel. Early on the union is a narrow cone over the launch point, rising 2 to 3 px and
// spreading at most 0.9 px per tick; the slowest-rising edge curves back down under the
// strongest gravity. Later it widens by 0.9 px per tick on each side, and once boosts are
// possible a cone of slope about 9 / 20 opens above the launch point: a boosted particle covers
// most of the screen's height in some 50 ticks, long before gravity can bend it.
//
// A particle stops being drawn once it fails the bounds test. The slowest rise possible
// (strongest gravity at every step) bounds every path from below on the screen; once even it
// has passed the top edge (Y + 2 * 7 < 0) no particle of that launch can be older, so the
// boosted boxes end when they leave the top instead of sweeping the sky.
//
// What is painted for a particle at (X, Y) is the pixel (Trunc(X), Trunc(Y)) or an ellipse
// inside [Trunc(X), Trunc(X + Size)) x [Trunc(Y), Trunc(Y + Size)): so one pixel of truncation
// on the low side, Size on the high side, and a margin of 2 px for the 32-bit float positions.
// The stray dots of the rules are covered by the same allowance: a single pixel that crossed the
// top (or left) edge by less than a pixel is painted in row 0 (or column 0) by truncation toward
// zero, at an age whose box reaches past that edge. Such a dot is never erased, but the envelope
// only grows with time, so it stays allowed.
class SprayEnvelope {
public:
  struct Span {
    int left = 1;
    int right = 0;
    bool Empty() const { return left > right; }
    bool Contains(int x) const { return x >= left && x <= right; }
  };

  SprayEnvelope(int screenWidth, int screenHeight);

  // Row by row, where non-black pixels may be after at most `ticks` ticks.
  std::vector<Span> At(long ticks) const;

  double LaunchX() const { return launchX_; }
  double LaunchY() const { return launchY_; }

private:
  int width_;
  int height_;
  double launchX_;
  double launchY_;
};

} // namespace e2e
