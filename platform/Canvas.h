#pragma once

#include "platform/Colors.h"
#include "platform/PixelSurface.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

class QWidget;

namespace platform {

struct TPen {
  TColor Color = clBlack;
};

struct TBrush {
  TColor Color = clWhite;
};

// A window's drawing surface. Drawing is immediate and persistent: it lands in the window's
// picture at once and stays until painted over. What a handler changed reaches the screen in
// one update request, made when the message loop is about to wait again, covering only the
// changed tiles, so the window is never repainted as a whole for a few moved pixels.
class TCanvas {
public:
  explicit TCanvas(QWidget* window);

  TPen Pen;
  TBrush Brush;

  void Ellipse(int x1, int y1, int x2, int y2) { surface_.Ellipse(x1, y1, x2, y2, Pen.Color, Brush.Color); }

  // Pixels[x][y] = colour sets one pixel; pixels outside the window are dropped.
  class PixelColumn {
  public:
    class PixelRef {
    public:
      PixelRef(PixelSurface& s, int x, int y) : s_(s), x_(x), y_(y) {}
      PixelRef& operator=(TColor color) {
        s_.SetPixel(x_, y_, color);
        return *this;
      }
      operator TColor() const { return s_.Pixel(x_, y_); }

    private:
      PixelSurface& s_;
      int x_;
      int y_;
    };
    PixelColumn(PixelSurface& s, int x) : s_(s), x_(x) {}
    PixelRef operator[](int y) const { return {s_, x_, y}; }

  private:
    PixelSurface& s_;
    int x_;
  };
  class PixelGrid {
  public:
    explicit PixelGrid(PixelSurface& s) : s_(s) {}
    PixelColumn operator[](int x) const { return {s_, x}; }

  private:
    PixelSurface& s_;
  };
  PixelGrid Pixels{surface_};

  // The window's size changed: keep the picture, fill new area with `background`.
  void Resize(int width, int height, TColor background);

  // Hands the changed areas to the window system as one update request.
  void Flush();

  const QImage& Image() const { return image_; }
  PixelSurface& Surface() { return surface_; }

  // Figures for the benchmarks: pixels and update requests handed on so far.
  std::uint64_t PixelsPushed() const { return pixelsPushed_; }
  std::uint64_t UpdateRequests() const { return updateRequests_; }

private:
  QWidget* window_;
  PixelSurface surface_;
  QImage image_;
  std::vector<QRect> runs_;
  std::uint64_t pixelsPushed_ = 0;
  std::uint64_t updateRequests_ = 0;
};

} // namespace platform
