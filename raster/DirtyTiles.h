#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace raster {

// The areas painted since the last push to the screen, kept as a bitmap of square tiles so that
// marking costs one OR whatever the number of particles, and the push can hand the window system
// a short list of row runs instead of thousands of one-pixel rectangles.
class DirtyTiles {
public:
  // The tile size unless the presenter asks for another: what suits a window system that pays
  // for every rectangle much more than for every pixel.
  static constexpr int kTileShift = 4;
  static constexpr int kTileSize = 1 << kTileShift; // pixels

  // Forgets what was marked. `tileShift` gives tiles of 2^tileShift pixels a side.
  void Resize(int width, int height, int tileShift = kTileShift);

  int TileShift() const { return shift_; }
  int TileSize() const { return 1 << shift_; }

  // Callers pass coordinates already inside the surface.
  void Mark(int x, int y) {
    const auto tx = static_cast<unsigned>(x) >> shift_;
    const auto ty = static_cast<unsigned>(y) >> shift_;
    words_[ty * wordsPerRow_ + (tx >> 6U)] |= std::uint64_t{1} << (tx & 63U);
    any_ = true;
  }
  void MarkRect(int x1, int y1, int x2, int y2); // [x1, x2) x [y1, y2), clipped here
  void MarkAll();

  bool Empty() const { return !any_; }

  // Calls onRun(x, y, width, height) for each horizontal run of dirty tiles, top to bottom and
  // left to right within a row, clipped to the surface, then clears the map.
  template <class Emit>
  void Drain(Emit&& onRun);

  // As Drain, with runs of the same row at most `gap` px apart handed on as one, gap included.
  // A rectangle costs a window system more than a few thousand pixels, so the gap is cheaper
  // than a second rectangle; what it repaints is what the canvas already holds there.
  template <class Emit>
  void DrainJoined(int gap, Emit&& onRun);

  // The gap that suits Qt's painting and a Wayland compositor alike: both pay per rectangle
  // about what a few thousand pixels cost them (weston merges damage rectangles one by one, at
  // a cost that grows faster than their number).
  static constexpr int kJoinGap = 4 * kTileSize; // px

private:
  int width_ = 0;
  int height_ = 0;
  unsigned shift_ = kTileShift;
  // The first tile at or after `from` whose bit is `set`, or tileCols_ when there is none.
  unsigned NextTile(const std::uint64_t* words, unsigned from, bool set) const {
    while (from < tileCols_) {
      const std::uint64_t word = set ? words[from >> 6U] : ~words[from >> 6U];
      const std::uint64_t ahead = word >> (from & 63U);
      if (ahead != 0) {
        return std::min(tileCols_, from + static_cast<unsigned>(std::countr_zero(ahead)));
      }
      from = (from | 63U) + 1U;
    }
    return tileCols_;
  }

  unsigned tileCols_ = 0;
  unsigned wordsPerRow_ = 0;
  unsigned tileRows_ = 0;
  bool any_ = false;
  std::vector<std::uint64_t> words_;
};

template <class Emit>
void DirtyTiles::Drain(Emit&& onRun) {
  if (!any_) {
    return;
  }
  for (unsigned row = 0; row < tileRows_; ++row) {
    std::uint64_t* words = &words_[row * wordsPerRow_];
    const int y = static_cast<int>(row) << shift_;
    const int h = std::min(TileSize(), height_ - y);
    unsigned tile = NextTile(words, 0, true);
    while (tile < tileCols_) {
      const unsigned end = NextTile(words, tile, false);
      const int x = static_cast<int>(tile) << shift_;
      onRun(x, y, std::min(static_cast<int>(end - tile) << shift_, width_ - x), h);
      tile = NextTile(words, end, true);
    }
    std::fill(words, words + wordsPerRow_, std::uint64_t{0});
  }
  any_ = false;
}

template <class Emit>
void DirtyTiles::DrainJoined(int gap, Emit&& onRun) {
  int runX = 0;
  int runY = -1;
  int runW = 0;
  int runH = 0;
  Drain([&](int x, int y, int w, int h) {
    if (y == runY && x - (runX + runW) <= gap) {
      runW = x + w - runX;
      return;
    }
    if (runY >= 0) {
      onRun(runX, runY, runW, runH);
    }
    runX = x;
    runY = y;
    runW = w;
    runH = h;
  });
  if (runY >= 0) {
    onRun(runX, runY, runW, runH);
  }
}

} // namespace raster
