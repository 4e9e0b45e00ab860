#pragma once

#include <cstdint>

namespace runtime {

// PCG32 (XSH-RR): 64 bits of state, 32-bit output, fast and statistically sound.
class RandomGenerator {
public:
  explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }

  void Seed(std::uint64_t seed) {
    state_ = 0;
    Next32();
    state_ += seed;
    Next32();
  }

  std::uint32_t Next32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<std::uint32_t>(old >> 59U);
    return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
  }

private:
  static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
  std::uint64_t state_ = 0;
};

// A uniform draw from 0 to range - 1 out of 32-bit words, without the bias of a plain modulo:
// multiply-shift maps a word onto the range, and the few words that would make some results
// more likely than others are rejected and drawn again (Lemire's method).
template <class NextWord>
int BoundedDraw(NextWord&& next, int range) {
  if (range <= 1) {
    return 0;
  }
  const auto bound = static_cast<std::uint32_t>(range);
  std::uint64_t product = std::uint64_t{next()} * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    const std::uint32_t threshold = (0U - bound) % bound;
    while (low < threshold) {
      product = std::uint64_t{next()} * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(product >> 32U);
}

// The process's one generator. Randomize seeds it from the clock; RandSeed gives a fixed seed
// for reproducible runs (tests, benchmarks). Random(N) is uniform from 0 to N - 1, 0 for N <= 1.
void Randomize();
void RandSeed(std::uint64_t seed);
int Random(int range);

} // namespace runtime
