#pragma once

#include "particles/Particle.h"

namespace particles {

// What the animation tick draws on: the program's form canvas as the tick sees it, or whatever a
// test or benchmark puts in its place. The pen is the owner's business (black, for every
// outline).
class TickCanvas {
public:
  TickCanvas() = default;
  TickCanvas(const TickCanvas&) = delete;
  TickCanvas& operator=(const TickCanvas&) = delete;
  virtual ~TickCanvas() = default;

  virtual void SetPixel(int x, int y, PackedColor color) = 0;
  virtual void SetFillColor(PackedColor color) = 0;
  // The ellipse inscribed in [x1, x2) x [y1, y2), outlined in the pen, filled with the fill colour.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
};

} // namespace particles
