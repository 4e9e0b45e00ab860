#include "present/wayland/LayerPresenter.h"

#include "present/wayland/LayerSurface.h"
#include "present/wayland/SurfaceDamage.h"
#include "raster/PixelSurface.h"

#include <QRegion>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

const wl_buffer_listener kBufferListener{&LayerPresenter::OnRelease};

} // namespace

void LayerPresenter::OnRelease(void* data, wl_buffer*) { *static_cast<bool*>(data) = false; }

LayerPresenter::LayerPresenter(std::shared_ptr<LayerSurface> layer) : layer_(std::move(layer)) {}

LayerPresenter::~LayerPresenter() = default;

bool LayerPresenter::MakeFrames(int width, int height) {
  for (Slot& slot : slots_) {
    slot.frame = WaylandFrame::Create(layer_->Shm(), width, height);
    if (!slot.frame) {
      return false;
    }
    // The buffer's events come on the layer's queue, as the shm's do.
    wl_buffer_add_listener(slot.frame->Buffer(), &kBufferListener, &slot.held);
    slot.held = false;
    slot.stale.Resize(width, height, kCopyTileShift);
    slot.stale.MarkAll();
  }
  return true;
}

void LayerPresenter::Adopt(raster::PixelSurface& surface) {
  // The canvas keeps its pixels where it has them; only its changes are tracked finer.
  surface.MoveTo(nullptr, kCopyTileShift);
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
  if (!slots_[0].frame || slots_[0].frame->Width() != width || slots_[0].frame->Height() != height) {
    // A new size: new frames, all of them to be filled, all of the surface damaged.
    if (width <= 0 || height <= 0) {
      return;
    }
    if (!MakeFrames(width, height)) {
      CannotShow();
      return;
    }
    damage_.Resize(width, height, kDamageTileShift);
    damage_.MarkAll();
    shown_ = 1;
  }
  damage_.Include(dirty);
  for (Slot& slot : slots_) {
    slot.stale.Include(dirty);
  }
  dirty.Clear();
  // Releases come in here. A lost compositor ends the program through Qt; until then nothing
  // can be shown.
  if (!layer_->Dispatch()) {
    return;
  }
  int next = 1 - shown_;
  if (slots_[static_cast<std::size_t>(next)].held) {
    next = shown_;
  }
  Slot& slot = slots_[static_cast<std::size_t>(next)];
  if (slot.held) {
    ++waits_;
    return;
  }
  raster::PixelSurface::FinishWrites();
  const std::uint32_t* from = surface.Bits();
  std::uint32_t* to = slot.frame->Pixels();
  const auto stride = static_cast<std::size_t>(width);
  slot.stale.Drain([&](int x, int y, int w, int h) {
    for (int row = y; row < y + h; ++row) {
      const std::size_t at = static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x);
      std::memcpy(to + at, from + at, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    }
  });

  wl_surface* target = layer_->Surface();
  layer_->AcknowledgeFor(width, height);
  wl_surface_attach(target, slot.frame->Buffer(), 0, 0);
  const std::uint64_t pixels = DamageSurface(target, damage_);
  wl_surface_commit(target);
  wl_display_flush(layer_->Display());
  slot.held = true;
  shown_ = next;
  Count(pixels);
}

void LayerPresenter::Expose(const raster::PixelSurface&, const QRegion& area) {
  // Both frames hold the whole picture; the compositor is told to take the area again.
  for (const QRect& rect : area) {
    damage_.MarkRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
  }
}

} // namespace platform
