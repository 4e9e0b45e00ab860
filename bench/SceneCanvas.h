#pragma once

#include "particles/TickCanvas.h"
#include "raster/Colors.h"
#include "raster/PixelSurface.h"

namespace bench {

// The form's canvas without a form around it: the same retained picture, drawn on as the
// form's canvas draws (pen black, as the form sets it), with none of the form's asking for a
// present, which the micro-benchmarks do themselves.
class SceneCanvas final : public particles::TickCanvas {
public:
  void Resize(int width, int height, raster::TColor background) { surface_.Resize(width, height, background); }
  raster::PixelSurface& Surface() { return surface_; }

  void SetPixel(int x, int y, particles::PackedColor color) override { surface_.SetPixel(x, y, color); }
  void SetFillColor(particles::PackedColor color) override { fill_ = color; }
  void Ellipse(int x1, int y1, int x2, int y2) override { surface_.Ellipse(x1, y1, x2, y2, raster::clBlack, fill_); }

private:
  raster::PixelSurface surface_;
  particles::PackedColor fill_ = raster::clWhite;
};

} // namespace bench
