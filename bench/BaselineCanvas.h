#pragma once

#include "particles/TickCanvas.h"
#include "raster/Colors.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace bench {

// The yardstick: the tick drawn the way a straightforward port would draw it. Every pixel goes
// through QImage::setPixel, every ellipse through a QPainter of its own, and since nothing keeps
// track of what changed, the whole window is marked for repaint after every tick.
class BaselineCanvas final : public particles::TickCanvas {
public:
  BaselineCanvas(QImage& picture, QWidget& window) : picture_(picture), window_(window) {}

  void SetPixel(int x, int y, particles::PackedColor color) override {
    // QImage::setPixel complains about every pixel outside the image; a port would test first.
    if (picture_.valid(x, y)) {
      picture_.setPixel(x, y, raster::ToRgb32(color));
    }
  }

  void SetFillColor(particles::PackedColor color) override { fill_ = color; }

  void Ellipse(int x1, int y1, int x2, int y2) override {
    QPainter painter(&picture_);
    painter.setPen(QColor::fromRgb(raster::ToRgb32(raster::clBlack)));
    painter.setBrush(QColor::fromRgb(raster::ToRgb32(fill_)));
    // QPainter's outline includes the right and bottom edges of the rectangle it is given.
    painter.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  }

  // Called once the tick's drawing is done.
  void MarkWholeWindow() { window_.update(); }

private:
  QImage& picture_;
  QWidget& window_;
  particles::PackedColor fill_ = 0;
};

} // namespace bench
