/*
 * Keeps one bit per square tile in rows of whole 64-bit words, and sizes, marks, merges and clears
 * that bitmap. Resize has to come first, because it sets the tile shift and row stride that
 * marking and Include index with. Marks gather in the words, with any_ as their summary, until
 * Clear or the header's Drain resets both.
 */
#include "raster/DirtyTiles.h"

#include <algorithm>

namespace raster {

void DirtyTiles::Resize(int width, int height, int tileShift) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  shift_ = static_cast<unsigned>(tileShift);
  // Rounding up gives a partial tile at the edge its own bit: 100 px in 16 px tiles make (100 +
  // 15) >> 4 = 7 columns.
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
  // x2 is exclusive, so with 16 px tiles x2 = 32 ends in tile 1, not 2.
  const int lastX = (x2 - 1) >> shift;
  const int lastY = (y2 - 1) >> shift;
  for (int ty = y1 >> shift; ty <= lastY; ++ty) {
    for (int tx = x1 >> shift; tx <= lastX; ++tx) {
      Mark(tx << shift, ty << shift);
    }
  }
}

void DirtyTiles::MarkAll() { MarkRect(0, 0, width_, height_); }

void DirtyTiles::Include(const DirtyTiles& other) {
  if (!other.any_) {
    return;
  }
  if (other.shift_ == shift_ && other.words_.size() == words_.size()) {
    for (std::size_t i = 0; i < words_.size(); ++i) {
      words_[i] |= other.words_[i];
    }
    any_ = true;
    return;
  }
  for (unsigned row = 0; row < other.tileRows_; ++row) {
    const std::uint64_t* words = &other.words_[row * other.wordsPerRow_];
    const int y = static_cast<int>(row) << other.shift_;
    for (unsigned word = 0; word < other.wordsPerRow_; ++word) {
      for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
        const unsigned tile = word * 64U + static_cast<unsigned>(std::countr_zero(bits));
        const int x = static_cast<int>(tile) << other.shift_;
        // A larger tile covers several here; one no larger fits inside a single tile, sizes being
        // powers of two, so its corner is enough.
        if (other.shift_ > shift_) {
          MarkRect(x, y, x + other.TileSize(), y + other.TileSize());
        } else if (x < width_ && y < height_) {
          Mark(x, y);
        }
      }
    }
  }
}

void DirtyTiles::Clear() {
  std::fill(words_.begin(), words_.end(), std::uint64_t{0});
  any_ = false;
}

} // namespace raster
