/*
 * Sets up a table with no active slots; their Size is 0, so X = -1 fails InBounds.
 */
#include "particles/ParticleTable.h"

namespace particles {

void ParkAllSlots(ParticleTable& table) {
  for (TParticle& particle : table.Particles) {
    particle.X = -1.0F;
  }
}

ParticleTable StartedTable(int screenWidth, int screenHeight) {
  ParticleTable table;
  table.ScreenWidth = screenWidth;
  table.ScreenHeight = screenHeight;
  ParkAllSlots(table);
  return table;
}

} // namespace particles
