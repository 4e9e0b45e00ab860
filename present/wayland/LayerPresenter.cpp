#include "present/wayland/LayerPresenter.h"

#include "present/wayland/LayerSurface.h"
#include "present/wayland/SurfaceDamage.h"
#include "raster/PixelSurface.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QRegion>

#include <wayland-client.h>

#include <chrono>

namespace platform {

LayerPresenter::LayerPresenter(std::shared_ptr<LayerSurface> layer) : layer_(std::move(layer)) {
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    idle_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { PushLeftWaiting(); });
  }
}

LayerPresenter::~LayerPresenter() { QObject::disconnect(idle_); }

void LayerPresenter::Adopt(raster::PixelSurface& surface) {
  // The canvas keeps its pixels where it has them; only its changes are tracked finer.
  surface.MoveTo(nullptr, kCanvasTileShift);
  canvas_ = &surface;
  damage_.Resize(surface.Width(), surface.Height(), kDamageTileShift);
  damage_.MarkAll();
}

void LayerPresenter::Present(raster::PixelSurface& surface) {
  raster::DirtyTiles& dirty = surface.Dirty();
  if (dirty.Empty() && damage_.Empty()) {
    return;
  }
  const int width = surface.Width();
  const int height = surface.Height();
  if (!frames_.Fits(width, height)) {
    // A new size: new frames, all of them to be filled, all of the surface damaged.
    if (width <= 0 || height <= 0) {
      return;
    }
    if (!frames_.Make(layer_->Shm(), width, height, FrameFormat::Xrgb)) {
      CannotShow();
      return;
    }
    damage_.Resize(width, height, kDamageTileShift);
    damage_.MarkAll();
  }
  damage_.Include(dirty);
  frames_.Include(dirty);
  dirty.Clear();
  waiting_ = false;
  // Releases come in here. A lost compositor ends the program through Qt; until then nothing
  // can be shown.
  if (!layer_->Dispatch()) {
    return;
  }
  // The push proper, from the copy into a frame to the flush, counts its time.
  const auto start = std::chrono::steady_clock::now();
  const auto cpuStart = ThreadCpuTime();
  raster::PixelSurface::FinishWrites();
  WaylandFrame* frame = frames_.Fill(surface);
  if (frame == nullptr) {
    ++waits_;
    waiting_ = true;
    return;
  }

  wl_surface* target = layer_->Surface();
  layer_->AcknowledgeFor(width, height);
  wl_surface_attach(target, frame->Buffer(), 0, 0);
  const std::uint64_t pixels = DamageSurface(target, damage_);
  wl_surface_commit(target);
  wl_display_flush(layer_->Display());
  frames_.Shown(*frame);
  Count(pixels);
  CountTime(std::chrono::steady_clock::now() - start, ThreadCpuTime() - cpuStart);
}

void LayerPresenter::PushLeftWaiting() {
  if (!waiting_ || canvas_ == nullptr || !layer_->Dispatch() || frames_.BothHeld()) {
    return;
  }
  Present(*canvas_);
}

void LayerPresenter::Expose(const raster::PixelSurface&, const QRegion& area) {
  // Both frames hold the whole picture; the compositor is told to take the area again.
  for (const QRect& rect : area) {
    damage_.MarkRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
  }
}

} // namespace platform
