#include "present/wayland/FramePresenter.h"

#include "present/wayland/SurfaceDamage.h"
#include "raster/PixelSurface.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QRegion>

#include <wayland-client.h>

#include <chrono>

namespace platform {

FramePresenter::FramePresenter(QObject* context) {
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    idle_ = context != nullptr
                ? QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context, [this] { PushLeftWaiting(); })
                : QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { PushLeftWaiting(); });
  }
}

FramePresenter::~FramePresenter() { QObject::disconnect(idle_); }

void FramePresenter::Adopt(raster::PixelSurface& surface) {
  // The canvas keeps its pixels on the heap; the frames are copies of it.
  surface.MoveTo(nullptr, kCanvasTileShift);
  canvas_ = &surface;
  damage_.Resize(surface.Width(), surface.Height(), kDamageTileShift);
  damage_.MarkAll();
}

void FramePresenter::ShowsAfresh() {
  damage_.MarkAll();
  frames_.ForgetHeld();
}

void FramePresenter::Present(raster::PixelSurface& surface) {
  raster::DirtyTiles& dirty = surface.Dirty();
  // Only a push with something to show costs a look at the connection.
  if (dirty.Empty() && damage_.Empty()) {
    return;
  }
  const int width = surface.Width();
  const int height = surface.Height();
  if (!frames_.Fits(width, height)) {
    // A new size: new frames, both to be filled all over, all of the surface damaged.
    if (width <= 0 || height <= 0) {
      return;
    }
    if (!MakeFrames(frames_, width, height)) {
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
  if (!Dispatch()) {
    return;
  }
  wl_surface* target = Target();
  if (target == nullptr) {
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
  BeforeAttach(target, width, height);
  wl_surface_attach(target, frame->Buffer(), 0, 0);
  const std::uint64_t pixels = DamageSurface(target, damage_);
  wl_surface_commit(target);
  wl_display_flush(Display());
  frames_.Shown(*frame);
  Count(pixels);
  CountTime(std::chrono::steady_clock::now() - start, ThreadCpuTime() - cpuStart);
}

void FramePresenter::PushLeftWaiting() {
  if (!waiting_ || canvas_ == nullptr || !Dispatch() || frames_.BothHeld()) {
    return;
  }
  Present(*canvas_);
}

void FramePresenter::Expose(const raster::PixelSurface&, const QRegion& area) {
  // Both frames hold the whole picture; the compositor is told to take the area again.
  for (const QRect& rect : area) {
    damage_.MarkRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
  }
}

} // namespace platform
