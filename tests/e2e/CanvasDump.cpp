/*
 * Reads a canvas from a binary PPM file and checks a screenshot against it. Compare maps each
 * screen pixel back to the canvas pixels beneath it and counts those that show none of their
 * colours.
 */
#include "e2e/CanvasDump.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace e2e {

Canvas ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Canvas canvas;
  in >> magic >> canvas.width >> canvas.height >> maxValue;
  // Exactly one whitespace byte parts the header from the pixels. Left unread, it would shift
  // every colour by a byte.
  in.get();
  if (magic != "P6" || maxValue != 255 || canvas.width <= 0 || canvas.height <= 0) {
    throw std::runtime_error("not a canvas dump: " + path);
  }
  canvas.pixels.resize(static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height));
  for (std::uint32_t& pixel : canvas.pixels) {
    unsigned char rgb[3];
    in.read(reinterpret_cast<char*>(rgb), 3);
    pixel = (std::uint32_t{rgb[0]} << 16U) | (std::uint32_t{rgb[1]} << 8U) | rgb[2];
  }
  // A failed read leaves the stream failed, so one check after the loop covers all pixels.
  if (!in) {
    throw std::runtime_error("short canvas dump: " + path);
  }
  return canvas;
}

// The canvas pixels from first to last that screen pixel `p` lies over, along one axis.
namespace {

// At scale 2, pixel 1 covers 0.5 to 1.0 and gives only canvas pixel 0; epsilon keeps the shared
// edge out. At scale 1.5 it covers 0.67 to 1.33 and gives 0 and 1. Pixels past the canvas are held
// to its last one.
std::pair<int, int> Under(int p, double scale, int size) {
  const double epsilon = 1e-9;
  return {std::min(size - 1, static_cast<int>(std::floor(p / scale + epsilon))),
          std::min(size - 1, static_cast<int>(std::floor((p + 1) / scale - epsilon)))};
}

} // namespace

Differences Compare(const Screenshot& shot, const Canvas& canvas, double scale) {
  Differences d;
  for (int y = 0; y < shot.height; ++y) {
    const auto [y1, y2] = Under(y, scale, canvas.height);
    for (int x = 0; x < shot.width; ++x) {
      const auto [x1, x2] = Under(x, scale, canvas.width);
      const std::uint32_t got = shot.At(x, y);
      bool shown = false;
      for (int cy = y1; cy <= y2; ++cy) {
        for (int cx = x1; cx <= x2; ++cx) {
          shown = shown || canvas.At(cx, cy) == got;
        }
      }
      const int cx = x1;
      const int cy = y1;
      const std::uint32_t want = canvas.At(cx, cy);
      // Counted per screen pixel, so at scale 2 one canvas pixel counts four times.
      d.nonBlack += want != 0 ? 1 : 0;
      if (!shown) {
        // Counting goes on after the eighth difference; only the descriptions stop.
        if (++d.count <= 8) {
          d.examples += "\n  screen (" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(shot.At(x, y)) +
                        ", canvas (" + std::to_string(cx) + ", " + std::to_string(cy) + ") " + Hex(want);
        }
      }
    }
  }
  return d;
}

} // namespace e2e
