#pragma once

#include "raster/DirtyTiles.h"
#include "present/Presenter.h"
#include "present/wayland/FramePair.h"

#include <QMetaObject>

#include <cstdint>
#include <memory>

class QWidget;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace platform {

// Under a Wayland compositor the window's own surface shows the canvas from frames of ours in
// memory the compositor maps (WaylandFrame), two that take turns (FramePair): a push copies
// into a frame the compositor has released the tiles the canvas changed since that frame was
// last filled, attaches it, marks the tiles changed since the previous commit as damaged and
// commits. The compositor may read a frame until it releases it, so a frame it may read always
// holds one whole tick, never one half written. Qt neither paints nor commits the window
// (WA_PaintOnScreen), which saves it from filling a fresh buffer of its own, the whole window,
// before every frame.
//
// The canvas keeps its own pixels and tracks its changes in 4 px tiles, which bounds the copy;
// the damage is told in 16 px tiles with close runs joined, as for Qt: a compositor such as
// weston merges the damage rectangles one by one, at a cost that grows faster than their
// number, so a few larger rectangles cost it less than many exact ones.
//
// Nothing here waits for the compositor after the start: its answers go to a queue of our own
// on Qt's connection and are looked at on the next push. A push that finds both frames held
// leaves its changes for the next one; should no tick follow, the message loop, each time it
// is about to sleep, looks for a release and pushes them then. When the compositor goes away,
// pushes stop and Qt ends the program as it would anyway.
class WaylandPresenter final : public Presenter {
public:
  // Null unless Qt runs on Wayland with a compositor that shares memory (wl_shm) and our
  // memory can be shared. Asks the compositor once, and waits for that answer.
  static std::unique_ptr<WaylandPresenter> Create(QWidget& window);
  ~WaylandPresenter() override;

  void Adopt(raster::PixelSurface& surface) override;
  void Present(raster::PixelSurface& surface) override;
  void Expose(const raster::PixelSurface& surface, const QRegion& area) override;

  // For tests: pushes that found both frames held by the compositor.
  std::uint64_t Waits() const { return waits_; }

private:
  WaylandPresenter(QWidget& window, wl_display* display, wl_event_queue* queue, wl_shm* shm, FrameFormat format);
  // The window's surface while it can show something, else null.
  wl_surface* Target();
  // The loop is about to sleep: a push left waiting goes now if a frame has been released.
  void PushLeftWaiting();

  // Tiles of the canvas's own map of changes, from which the frames are brought up to date.
  static constexpr int kCanvasTileShift = 2;
  // Tiles of the damage told to the compositor.
  static constexpr int kDamageTileShift = 4;

  QWidget& window_;
  wl_display* display_;
  wl_event_queue* queue_;
  wl_shm* shm_;
  // How the frames are told to the compositor; ARGB only on a surface Qt marks opaque.
  FrameFormat format_;
  wl_surface* target_ = nullptr;
  // Forgets target_ when the window hides; cut when the presenter goes.
  QMetaObject::Connection watch_;
  // PushLeftWaiting's call before the loop sleeps; cut when the presenter goes.
  QMetaObject::Connection idle_;
  // The canvas adopted, for a push left waiting.
  raster::PixelSurface* canvas_ = nullptr;
  FramePair frames_;
  // What changed since the last commit: the damage the next one reports.
  raster::DirtyTiles damage_;
  bool waiting_ = false;
  std::uint64_t waits_ = 0;
};

} // namespace platform
