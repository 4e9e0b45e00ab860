#include "raster/DirtyTiles.h"

#include <algorithm>

namespace raster {

void DirtyTiles::Resize(int width, int height, int tileShift) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  shift_ = static_cast<unsigned>(tileShift);
  tileCols_ = static_cast<unsigned>((width_ + TileSize() - 1) >> shift_);
  tileRows_ = static_cast<unsigned>((height_ + TileSize() - 1) >> shift_);
  wordsPerRow_ = (tileCols_ + 63U) / 64U;
  words_.assign(static_cast<std::size_t>(wordsPerRow_) * tileRows_, 0);
  any_ = false;
}

void DirtyTiles::MarkRect(int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_);
  y2 = std::min(y2, height_);
  if (x1 >= x2 || y1 >= y2) {
    return;
  }
  const int shift = static_cast<int>(shift_);
  const int lastX = (x2 - 1) >> shift;
  const int lastY = (y2 - 1) >> shift;
  for (int ty = y1 >> shift; ty <= lastY; ++ty) {
    for (int tx = x1 >> shift; tx <= lastX; ++tx) {
      Mark(tx << shift, ty << shift);
    }
  }
}

void DirtyTiles::MarkAll() { MarkRect(0, 0, width_, height_); }

} // namespace raster
