#pragma once

#include "e2e/XClient.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The canvas as the frozen build of the program writes it (binary PPM), for the read-back tests.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels; // 0xRRGGBB
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

Canvas ReadPpm(const std::string& path);

// Screen pixels that differ from the canvas enlarged by `scale` with nearest-neighbour sampling,
// with the first few described. A screen pixel must show one of the canvas pixels it lies over:
// at a whole scale that is exactly one, at a fractional one the edge of a block may fall either
// way, but a blend of two colours, which smoothing would make, never matches.
struct Differences {
  long count = 0;
  long nonBlack = 0; // canvas pixels that are not black, so that a match means something
  std::string examples;
};

// `shot` is of the window the canvas is shown in, from its top-left corner.
Differences Compare(const Screenshot& shot, const Canvas& canvas, double scale);

} // namespace e2e
