#pragma once

#include "present/Presenter.h"
#include "present/wayland/FramePair.h"
#include "raster/DirtyTiles.h"

#include <QMetaObject>

#include <memory>

namespace platform {

class LayerSurface;

// Shows a canvas on a layer surface (the desktop's background) from two frames of ours that
// take turns (FramePair), so that the compositor never reads a frame while a tick is being
// written: the canvas keeps its own pixels, and a push copies into a frame the compositor has
// released only what changed since that frame was last brought up to date, then commits it.
// When the compositor still holds both frames the push waits for the next one, and what changed
// meanwhile goes with it; should no tick follow, the message loop, each time it is about to
// sleep, looks for a release and pushes it then. A frame shown is always one whole tick.
//
// The frames take the canvas's size; the commit of a frame of the size the compositor last
// asked for acknowledges that configure. The presenter keeps the layer surface for as long as
// its frames live: their buffers' events come on the surface's queue.
class LayerPresenter final : public Presenter {
public:
  explicit LayerPresenter(std::shared_ptr<LayerSurface> layer);
  ~LayerPresenter() override;

  void Adopt(raster::PixelSurface& surface) override;
  void Present(raster::PixelSurface& surface) override;
  void Expose(const raster::PixelSurface& surface, const QRegion& area) override;

  // For tests: commits skipped because the compositor held both frames.
  std::uint64_t Waits() const { return waits_; }

private:
  // The loop is about to sleep: a push left waiting goes now if a frame has been released.
  void PushLeftWaiting();

  // Tiles of the canvas's own map of changes, which both frames' copies and the damage are
  // made from: a spark's pixel costs at most a 4 x 4 copy.
  static constexpr int kCanvasTileShift = 2;
  // Tiles of the damage told to the compositor, which pays per rectangle (DirtyTiles::kJoinGap).
  static constexpr int kDamageTileShift = 4;

  std::shared_ptr<LayerSurface> layer_; // before the frames, so it goes after them
  FramePair frames_;
  // PushLeftWaiting's call before the loop sleeps; cut when the presenter goes.
  QMetaObject::Connection idle_;
  // The canvas adopted, for a push left waiting.
  raster::PixelSurface* canvas_ = nullptr;
  bool waiting_ = false;
  // What changed since the last commit: the damage the next one reports.
  raster::DirtyTiles damage_;
  std::uint64_t waits_ = 0;
};

} // namespace platform
