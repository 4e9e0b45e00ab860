#pragma once

namespace particles {

// Random(N): a uniform integer from 0 to N - 1. Every draw of the animation goes through here,
// in a fixed order, so a scripted source can replay and check a tick exactly.
class RandomSource {
public:
  RandomSource() = default;
  RandomSource(const RandomSource&) = delete;
  RandomSource& operator=(const RandomSource&) = delete;
  virtual ~RandomSource() = default;

  virtual int Random(int range) = 0;
};

} // namespace particles
