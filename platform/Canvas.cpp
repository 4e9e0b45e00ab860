#include "platform/Canvas.h"

#include <QAbstractEventDispatcher>
#include <QRegion>
#include <QWidget>

namespace platform {

TCanvas::TCanvas(QWidget* window) : window_(window) {
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, window_, [this] { Flush(); });
  }
}

void TCanvas::Resize(int width, int height, TColor background) {
  if (width == surface_.Width() && height == surface_.Height()) {
    return;
  }
  surface_.Resize(width, height, background);
  image_ = QImage(reinterpret_cast<uchar*>(surface_.Bits()), surface_.Width(), surface_.Height(),
                  static_cast<qsizetype>(surface_.Width()) * 4, QImage::Format_RGB32);
}

namespace {

// Every rectangle handed on costs the painter and the window system a fixed amount on top of its
// pixels, about as much as copying a few thousand of them, so runs of changed tiles in the same
// row that are this close are sent as one rectangle, gap included. The gap repaints what the
// canvas already holds there, so the screen shows the same either way.
constexpr int kJoinGap = 4 * DirtyTiles::kTileSize; // px

} // namespace

void TCanvas::Flush() {
  DirtyTiles& dirty = surface_.Dirty();
  if (dirty.Empty()) {
    return;
  }
  runs_.clear();
  dirty.Drain([this](int x, int y, int w, int h) {
    if (!runs_.empty() && runs_.back().y() == y && x - (runs_.back().x() + runs_.back().width()) <= kJoinGap) {
      QRect& joined = runs_.back();
      const int added = x + w - (joined.x() + joined.width());
      joined.setWidth(x + w - joined.x());
      pixelsPushed_ += static_cast<std::uint64_t>(added) * static_cast<std::uint64_t>(h);
      return;
    }
    runs_.emplace_back(x, y, w, h);
    pixelsPushed_ += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  });
  // Row runs of tiles are already in the banded y-x order a region is kept in, so the region is
  // built in one pass instead of by thousands of unions.
  QRegion region;
  region.setRects(runs_.data(), static_cast<int>(runs_.size()));
  window_->update(region);
  ++updateRequests_;
}

} // namespace platform
