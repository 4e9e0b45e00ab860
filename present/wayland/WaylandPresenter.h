#pragma once

#include "raster/DirtyTiles.h"
#include "raster/PixelBuffer.h"
#include "present/Presenter.h"
#include "present/wayland/WaylandFrame.h"

#include <QMetaObject>

#include <memory>

class QWidget;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace platform {

// Under a Wayland compositor the window's own surface shows the canvas itself: its pixels live
// in memory the compositor maps (WaylandFrame), as they live in memory shared with the X server
// on X11. A push attaches that one buffer again, marks the tiles that changed since the
// previous push as damaged and commits. Qt neither paints nor commits the window then
// (WA_PaintOnScreen), which saves it from filling a fresh buffer of its own, the whole window,
// before every frame.
//
// One buffer, not two taking turns: keeping a second picture up to date cost a copy of every
// tile changed in the last two ticks, scattered over 8 MB, which took more of the processor
// than everything else the push does. The price is that a compositor which reads the buffer
// later than the next tick may show that tick's pixels a frame early; each change is damaged
// by the commit after it as well, so what the screen shows is right within one tick.
//
// Tiles are 16 px and close runs are joined, as for Qt: a compositor such as weston merges the
// damage rectangles one by one, at a cost that grows faster than their number, so a few
// larger rectangles cost it less than many exact ones.
//
// Nothing here waits for the compositor after the start: its answers go to a queue of our own
// on Qt's connection and are looked at on the next push. When the compositor goes away, pushes
// stop and Qt ends the program as it would anyway.
class WaylandPresenter final : public Presenter, private raster::PixelMemory {
public:
  // Null unless Qt runs on Wayland with a compositor that shares memory (wl_shm) and our
  // memory can be shared. Asks the compositor once, and waits for that answer.
  static std::unique_ptr<WaylandPresenter> Create(QWidget& window);
  ~WaylandPresenter() override;

  void Adopt(raster::PixelSurface& surface) override;
  void Present(raster::PixelSurface& surface) override;
  void Expose(const raster::PixelSurface& surface, const QRegion& area) override;

private:
  WaylandPresenter(QWidget& window, wl_display* display, wl_event_queue* queue, wl_shm* shm);
  // The window's surface while it can show something, else null.
  wl_surface* Target();
  raster::PixelBuffer Allocate(int width, int height) override;

  static constexpr int kTileShift = 4; // 16 px tiles

  QWidget& window_;
  wl_display* display_;
  wl_event_queue* queue_;
  wl_shm* shm_;
  wl_surface* target_ = nullptr;
  // Forgets target_ when the window hides; cut when the presenter goes.
  QMetaObject::Connection watch_;
  // The canvas's memory while it lives in a frame of ours; the canvas owns it.
  std::weak_ptr<WaylandFrame> frame_;
  // What changed since the last commit: the damage the next one reports.
  raster::DirtyTiles damage_;
};

} // namespace platform
