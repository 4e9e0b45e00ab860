#pragma once

#include "present/Presenter.h"
#include "present/wayland/FramePair.h"
#include "raster/DirtyTiles.h"

#include <QMetaObject>

#include <cstdint>

class QObject;
struct wl_display;
struct wl_surface;

namespace platform {

// A canvas shown on a Wayland surface from two frames of ours that take turns (FramePair), so
// that the compositor never reads a frame while a tick is being written: the canvas keeps its
// own pixels and tracks its changes in 4 px tiles; a push copies into a frame the compositor has
// released only what changed since that frame was last brought up to date, attaches it, damages
// the tiles changed since the previous commit and commits. The damage is told in 16 px tiles
// with close runs joined: a compositor such as weston merges damage rectangles one by one, at a
// cost that grows faster than their number.
//
// Nothing here waits for the compositor: its answers go to a queue of our own on Qt's connection
// and are looked at on the next push. A push that finds both frames held leaves its changes for
// the next one; should no tick follow, the message loop, each time it is about to sleep, looks
// for a release and pushes them then. A frame shown is always one whole tick.
//
// What differs between the surfaces shown on (the form's window, the desktop's background) is
// left to the presenter of each.
class FramePresenter : public Presenter {
public:
  ~FramePresenter() override;

  void Adopt(raster::PixelSurface& surface) final;
  void Present(raster::PixelSurface& surface) final;
  void Expose(const raster::PixelSurface& surface, const QRegion& area) final;

  // For tests: pushes that found both frames held by the compositor.
  std::uint64_t Waits() const { return waits_; }

protected:
  // The push left waiting is looked at while `context` lives (null: while the presenter does).
  explicit FramePresenter(QObject* context);

  // Handles what the compositor sent to our queue, its releases among it; false once the
  // connection is lost, when nothing can be shown until Qt ends the program.
  virtual bool Dispatch() = 0;
  // The surface to show on, or null while there is none to show on.
  virtual wl_surface* Target() = 0;
  // New frames of this size; false where the memory was refused.
  virtual bool MakeFrames(FramePair& frames, int width, int height) = 0;
  // What goes with a frame of this size before its attach and commit.
  virtual void BeforeAttach(wl_surface* target, int width, int height) = 0;
  virtual wl_display* Display() const = 0;

  // The surface shown on is new: it shows nothing yet, and its compositor need not release the
  // buffers the old one held.
  void ShowsAfresh();
  // The frames go now, before what their buffers' events come on.
  void DropFrames() { frames_.Clear(); }

private:
  // The loop is about to sleep: a push left waiting goes now if a frame has been released.
  void PushLeftWaiting();

  // Tiles of the canvas's own map of changes, which both frames' copies and the damage are
  // made from: a spark's pixel costs at most a 4 x 4 copy.
  static constexpr int kCanvasTileShift = 2;
  // Tiles of the damage told to the compositor, which pays per rectangle (DirtyTiles::kJoinGap).
  static constexpr int kDamageTileShift = 4;

  FramePair frames_;
  // PushLeftWaiting's call before the loop sleeps; cut when the presenter goes.
  QMetaObject::Connection idle_;
  // The canvas adopted, for a push left waiting.
  raster::PixelSurface* canvas_ = nullptr;
  // What changed since the last commit: the damage the next one reports.
  raster::DirtyTiles damage_;
  bool waiting_ = false;
  std::uint64_t waits_ = 0;
};

} // namespace platform
