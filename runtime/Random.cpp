/*
 * Keeps one generator for the whole process, which Randomize and RandSeed reseed and Random draws
 * from. Nothing here locks it, so threads must take turns.
 */
#include "runtime/Random.h"

#include <chrono>

namespace runtime {
namespace {

RandomGenerator& ProcessGenerator() {
  static RandomGenerator generator;
  return generator;
}

} // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch();
  // The steady clock's low 32 bits go into the upper half of the seed, where the wall clock
  // changes slowly.
  RandSeed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) ^
           (static_cast<std::uint64_t>(steady.count()) << 32U));
}

void RandSeed(std::uint64_t seed) { ProcessGenerator().Seed(seed); }

int Random(int range) {
  RandomGenerator& generator = ProcessGenerator();
  return BoundedDraw([&generator] { return generator.Next32(); }, range);
}

} // namespace runtime
