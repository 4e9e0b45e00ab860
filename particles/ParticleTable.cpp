#include "particles/ParticleTable.h"

namespace particles {

void ParkAllSlots(ParticleTable& table) {
  for (TParticle& particle : table.Particles) {
    particle.X = -1.0F;
  }
}

} // namespace particles
