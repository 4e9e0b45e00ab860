#pragma once

#include "raster/Colors.h"
#include "raster/DirtyTiles.h"
#include "raster/PixelBuffer.h"
#include "raster/StorePastCache.h"

#include <cstdint>

namespace raster {

// The persistent picture behind a window: what is painted stays until it is painted over, and
// every write is remembered in the dirty map so only changed areas are pushed to the screen.
// Writes outside the surface are dropped.
class PixelSurface {
public:
  // Keeps what overlaps the old size; the new area takes the background colour.
  void Resize(int width, int height, TColor background = clBlack);

  // From now on the pixels live in `memory` (the heap when null) and changes are tracked in
  // tiles of 2^tileShift pixels a side: what suits the presenter showing the surface. The
  // picture is kept and counts as changed all over.
  void MoveTo(PixelMemory* memory, int tileShift);

  int Width() const { return width_; }
  int Height() const { return height_; }

  void SetPixel(int x, int y, TColor color) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(height_)) {
      StorePastCache(&pixels_[Offset(x, y)], ToRgb32(color));
      dirty_.Mark(x, y);
    }
  }

  // Single pixels are written past the cache; call this before anyone else, the window system
  // above all, reads the pixels.
  static void FinishWrites() { FinishWritesPastCache(); }

  TColor Pixel(int x, int y) const;

  // The ellipse inscribed in [x1, x2) x [y1, y2): a one-pixel outline in `pen` around a fill of
  // `fill`. As in the Windows graphics interface the right and bottom edges lie just outside.
  void Ellipse(int x1, int y1, int x2, int y2, TColor pen, TColor fill);

  void Clear(TColor color);

  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }
  DirtyTiles& Dirty() { return dirty_; }

private:
  // Callers pass coordinates inside the surface.
  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  void Span(int x, int y, int length, std::uint32_t rgb);
  PixelBuffer Allocate(int width, int height, std::uint32_t background) const;

  PixelMemory* memory_ = nullptr;
  int tileShift_ = DirtyTiles::kTileShift;
  int width_ = 0;
  int height_ = 0;
  PixelBuffer pixels_;
  DirtyTiles dirty_;
};

} // namespace raster
