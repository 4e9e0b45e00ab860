#pragma once

#include "present/Presenter.h"

#include <QImage>
#include <QRect>

#include <vector>

class QWidget;

namespace platform {

// Qt's own painting: the changed areas become one update request of the window, and its paint
// event copies them from the surface into Qt's backing store, which Qt then sends on. Works on
// every platform Qt has, including the off-screen one and scaled displays, where the picture is
// enlarged with nearest-neighbour sampling so single-pixel particles stay crisp.
class QtPresenter final : public Presenter {
public:
  explicit QtPresenter(QWidget& window) : window_(window) {}

  void Adopt(raster::PixelSurface& surface) override;
  void Present(raster::PixelSurface& surface) override;
  // Paints; call it from the window's paint event only.
  void Expose(const raster::PixelSurface& surface, const QRegion& area) override;

  // The surface as an image, sharing its pixels.
  const QImage& Image(const raster::PixelSurface& surface);

private:
  QWidget& window_;
  QImage image_;
  std::vector<QRect> runs_;
};

} // namespace platform
