#pragma once

#include <cstdint>

namespace particles {

// Packed 0x00BBGGRR; 0 is black. The same packing as the raster's TColor, under a name of the
// rules' own so that they stay free of the raster: FormCanvas (app/) hands one to the other.
using PackedColor = std::int32_t;

// One slot of the table. Positions are window pixels, x to the right and y downwards; for an
// ellipse they are the top-left corner of its bounding box. Velocities are pixels per tick.
struct TParticle {
  float X = 0.0F;
  float Y = 0.0F;
  float DX = 0.0F;
  float DY = 0.0F;
  // 0 and 1: a single pixel (1 fades). 3 to 7: a filled ellipse Size pixels across (3 and 6
  // fade). 2 is never given out.
  std::uint8_t Size = 0;
  PackedColor Color = 0;
};

} // namespace particles
