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
//
// A surface that is all one colour and would keep its pixels on the heap (one just sized or
// cleared, nothing drawn on it yet) holds that colour instead of the pixels, and makes them the
// first time they are drawn on or read. A form is sized more than once before it is first shown
// and only then handed to the presenter that keeps its pixels in memory of its own; made at
// once, the picture would first be copied at each size, and at the last there would be two of
// it for a moment, a whole screen's worth too many.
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
    // Against the pixels' extent, which is 0 x 0 while they are not made: the one test tells a
    // pixel to store from one that needs more thought.
    if (static_cast<unsigned>(x) < static_cast<unsigned>(madeWidth_) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(madeHeight_)) {
      StorePastCache(&pixels_[Offset(x, y)], ToRgb32(color));
      dirty_.Mark(x, y);
    } else if (!made_) {
      SetPixelOnUnmade(x, y, color);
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

  // Makes the pixels if they are not yet.
  std::uint32_t* Bits() {
    Make();
    return pixels_.data();
  }
  const std::uint32_t* Bits() const {
    Make();
    return pixels_.data();
  }
  DirtyTiles& Dirty() { return dirty_; }

private:
  // Callers pass coordinates inside the surface, whose pixels are made.
  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(madeWidth_) + static_cast<std::size_t>(x);
  }
  void Span(int x, int y, int length, std::uint32_t rgb);
  PixelBuffer Allocate(int width, int height, std::uint32_t background) const;
  // Gives the surface its pixels, all of fill_, if it has none yet. Reading them needs them
  // made as much as drawing does, and changes nothing a reader can tell, hence const.
  void Make() const {
    if (!made_) {
      MakeNow();
    }
  }
  void MakeNow() const;
  void SetPixelOnUnmade(int x, int y, TColor color);
  // Drops the pixels: from now on every one is `rgb`.
  void Unmake(std::uint32_t rgb);

  PixelMemory* memory_ = nullptr;
  int tileShift_ = DirtyTiles::kTileShift;
  int width_ = 0;
  int height_ = 0;
  // Whether pixels_ holds the picture; if not, every pixel is fill_ and pixels_ is empty.
  mutable bool made_ = true;
  std::uint32_t fill_ = 0;
  // The size pixels_ holds: the surface's own once made, 0 x 0 before.
  mutable int madeWidth_ = 0;
  mutable int madeHeight_ = 0;
  mutable PixelBuffer pixels_;
  DirtyTiles dirty_;
};

} // namespace raster
