#pragma once

#include "raster/DirtyTiles.h"
#include "platform/Presenter.h"
#include "platform/WaylandFrame.h"

#include <QMetaObject>

#include <array>
#include <memory>

class QWidget;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace platform {

// Under a Wayland compositor the window's own surface shows frames of ours: two pictures in
// memory the compositor maps (WaylandFrame), taking turns. A push brings a frame the compositor
// has let go up to date by copying the tiles that changed since it was last shown, attaches it,
// marks just the tiles that changed since the previous push as damaged and commits. Qt neither
// paints nor commits the window then (WA_PaintOnScreen), which saves it from filling a fresh
// buffer of its own, the whole window, before every frame.
//
// Tiles are 16 px and close runs are joined, as for Qt: a compositor such as weston merges the
// damage rectangles one by one, at a cost that grows faster than their number, so a few
// larger rectangles cost it less than many exact ones.
//
// Nothing here waits for the compositor after the start: its answers (a frame given back) are
// read on Qt's connection into a queue of our own and looked at on the next push. When the
// compositor goes away, pushes stop and Qt ends the program as it would anyway.
class WaylandPresenter final : public Presenter {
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
  // Frames of the surface's size; false if the memory cannot be had.
  bool Fit(const raster::PixelSurface& surface);
  WaylandFrame* FreeFrame();

  static constexpr int kTileShift = 4; // 16 px tiles

  QWidget& window_;
  wl_display* display_;
  wl_event_queue* queue_;
  wl_shm* shm_;
  wl_surface* target_ = nullptr;
  // Forgets target_ when the window hides; cut when the presenter goes.
  QMetaObject::Connection watch_;
  std::array<std::unique_ptr<WaylandFrame>, 2> frames_;
  // What changed since the last commit: the damage the next one reports.
  raster::DirtyTiles damage_;
};

} // namespace platform
