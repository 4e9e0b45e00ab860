#include "present/QtPresenter.h"

#include "raster/PixelSurface.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace platform {

void QtPresenter::Adopt(raster::PixelSurface& surface) { surface.MoveTo(nullptr, raster::DirtyTiles::kTileShift); }

const QImage& QtPresenter::Image(const raster::PixelSurface& surface) {
  const auto* bits = reinterpret_cast<const uchar*>(surface.Bits());
  if (image_.constBits() != bits || image_.width() != surface.Width() || image_.height() != surface.Height()) {
    image_ = QImage(bits, surface.Width(), surface.Height(), static_cast<qsizetype>(surface.Width()) * 4,
                    QImage::Format_RGB32);
  }
  return image_;
}

void QtPresenter::Present(raster::PixelSurface& surface) {
  raster::DirtyTiles& dirty = surface.Dirty();
  if (dirty.Empty()) {
    return;
  }
  runs_.clear();
  std::uint64_t pixels = 0;
  dirty.DrainJoined(raster::DirtyTiles::kJoinGap, [this, &pixels](int x, int y, int w, int h) {
    runs_.emplace_back(x, y, w, h);
    pixels += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  });
  // Row runs of tiles are already in the banded y-x order a region is kept in, so the region is
  // built in one pass instead of by thousands of unions.
  QRegion region;
  region.setRects(runs_.data(), static_cast<int>(runs_.size()));
  window_.update(region);
  Count(pixels);
}

void QtPresenter::Expose(const raster::PixelSurface& surface, const QRegion& area) {
  QPainter painter(&window_);
  // Under display scaling the picture is enlarged as a whole; nearest-neighbour keeps
  // single-pixel particles crisp.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QImage& image = Image(surface);
  for (const QRect& rect : area) {
    painter.drawImage(rect, image, rect);
  }
}

} // namespace platform
