#pragma once

#include <cstdint>

namespace e2e {

// A hash of a picture's colours, row by row (FNV-1a over each pixel's red, green and blue
// bytes, after its width and height): what the frozen program writes for its canvas after
// every tick, and what trevan_frame_hash gives for a screenshot, so that a screenshot can be
// told to show one whole tick, and which. Alpha, or the byte xRGB leaves unused, does not count.
class CanvasHash {
public:
  CanvasHash(int width, int height) {
    Add(static_cast<std::uint32_t>(width));
    Add(static_cast<std::uint32_t>(height));
  }
  // The next pixel, 0x??RRGGBB.
  void Pixel(std::uint32_t rgb) {
    Byte(rgb >> 16U);
    Byte(rgb >> 8U);
    Byte(rgb);
  }
  std::uint64_t Value() const { return hash_; }

private:
  void Add(std::uint32_t word) {
    for (unsigned shift = 0; shift < 32U; shift += 8U) {
      Byte(word >> shift);
    }
  }
  void Byte(std::uint32_t byte) {
    hash_ ^= byte & 0xFFU;
    hash_ *= 0x100000001B3U;
  }

  std::uint64_t hash_ = 0xCBF29CE484222325U;
};

} // namespace e2e
