#include "platform/QtPresenter.h"

#include "raster/PixelSurface.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace platform {
namespace {

// Every rectangle handed on costs the painter and the window system a fixed amount on top of its
// pixels, about as much as copying a few thousand of them, so runs of changed tiles in the same
// row that are this close are sent as one rectangle, gap included. The gap repaints what the
// canvas already holds there, so the screen shows the same either way.
constexpr int kJoinGap = 4 * DirtyTiles::kTileSize; // px

} // namespace

void QtPresenter::Adopt(PixelSurface& surface) { surface.MoveTo(nullptr, DirtyTiles::kTileShift); }

const QImage& QtPresenter::Image(const PixelSurface& surface) {
  const auto* bits = reinterpret_cast<const uchar*>(surface.Bits());
  if (image_.constBits() != bits || image_.width() != surface.Width() || image_.height() != surface.Height()) {
    image_ = QImage(bits, surface.Width(), surface.Height(), static_cast<qsizetype>(surface.Width()) * 4,
                    QImage::Format_RGB32);
  }
  return image_;
}

void QtPresenter::Present(PixelSurface& surface) {
  DirtyTiles& dirty = surface.Dirty();
  if (dirty.Empty()) {
    return;
  }
  runs_.clear();
  std::uint64_t pixels = 0;
  dirty.Drain([this, &pixels](int x, int y, int w, int h) {
    if (!runs_.empty() && runs_.back().y() == y && x - (runs_.back().x() + runs_.back().width()) <= kJoinGap) {
      QRect& joined = runs_.back();
      const int added = x + w - (joined.x() + joined.width());
      joined.setWidth(x + w - joined.x());
      pixels += static_cast<std::uint64_t>(added) * static_cast<std::uint64_t>(h);
      return;
    }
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

void QtPresenter::Expose(const PixelSurface& surface, const QRegion& area) {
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
