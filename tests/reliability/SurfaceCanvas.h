#pragma once

#include "particles/TickCanvas.h"
#include "raster/Colors.h"
#include "raster/PixelSurface.h"

// The animation painting into the program's own retained picture, pen black as the form sets
// it, so that its clipping and dirty-tile marking run as they do on screen.
class SurfaceCanvas final : public particles::TickCanvas {
public:
  explicit SurfaceCanvas(raster::PixelSurface& surface) : surface_(surface) {}

  void SetPixel(int x, int y, particles::PackedColor color) override { surface_.SetPixel(x, y, color); }
  void SetFillColor(particles::PackedColor color) override { fill_ = color; }
  void Ellipse(int x1, int y1, int x2, int y2) override { surface_.Ellipse(x1, y1, x2, y2, raster::clBlack, fill_); }

private:
  raster::PixelSurface& surface_;
  particles::PackedColor fill_ = raster::clWhite;
};
