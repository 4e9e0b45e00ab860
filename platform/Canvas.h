#pragma once

#include "raster/Colors.h"
#include "raster/PixelSurface.h"

#include <functional>
#include <utility>

namespace platform {

struct TPen {
  raster::TColor Color = raster::clBlack;
};

struct TBrush {
  raster::TColor Color = raster::clWhite;
};

// A form's drawing surface. Drawing is immediate and persistent: it lands in the form's picture
// at once and stays until painted over. Each change is reported to `changed`, which the form
// points at its window's request for a present (FormWindow::RequestPresent): what changed goes
// to the screen once the loop's turn is over. It is called for every pixel, so it must be cheap.
class TCanvas {
public:
  explicit TCanvas(std::function<void()> changed) : changed_(std::move(changed)) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;

  // One pixel; pixels outside the form are dropped.
  void SetPixel(int x, int y, raster::TColor color) {
    surface_.SetPixel(x, y, color);
    changed_();
  }
  raster::TColor GetPixel(int x, int y) const { return surface_.Pixel(x, y); }
  void Ellipse(int x1, int y1, int x2, int y2) {
    surface_.Ellipse(x1, y1, x2, y2, Pen.Color, Brush.Color);
    changed_();
  }

  // Pixels[x][y] = colour is SetPixel(x, y, colour); the program only ever writes through it.
  class Pixel {
  public:
    Pixel(TCanvas& canvas, int x, int y) : canvas_(canvas), x_(x), y_(y) {}
    Pixel& operator=(raster::TColor color) {
      canvas_.SetPixel(x_, y_, color);
      return *this;
    }

  private:
    TCanvas& canvas_;
    int x_;
    int y_;
  };
  class Column {
  public:
    Column(TCanvas& canvas, int x) : canvas_(canvas), x_(x) {}
    Pixel operator[](int y) const { return {canvas_, x_, y}; }

  private:
    TCanvas& canvas_;
    int x_;
  };
  class PixelGrid {
  public:
    explicit PixelGrid(TCanvas& canvas) : canvas_(canvas) {}
    Column operator[](int x) const { return {canvas_, x}; }

  private:
    TCanvas& canvas_;
  };
  PixelGrid Pixels{*this};

  // The form's size changed: keep the picture, fill new area with `background`.
  void Resize(int width, int height, raster::TColor background) {
    surface_.Resize(width, height, background);
    changed_();
  }

  raster::PixelSurface& Surface() { return surface_; }
  const raster::PixelSurface& Surface() const { return surface_; }

private:
  std::function<void()> changed_;
  raster::PixelSurface surface_;
};

} // namespace platform
