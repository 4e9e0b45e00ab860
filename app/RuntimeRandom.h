#pragma once

#include "particles/RandomSource.h"
#include "runtime/Random.h"

// The animation's draws come from the process's one generator.
class RuntimeRandom final : public particles::RandomSource {
public:
  int Random(int range) override { return runtime::Random(range); }
};
