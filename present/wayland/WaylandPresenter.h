#pragma once

#include "present/wayland/FramePresenter.h"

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
// memory the compositor maps, two that take turns (FramePresenter). Qt neither paints nor
// commits the window (WA_PaintOnScreen), which saves it from filling a fresh buffer of its own,
// the whole window, before every frame. When the compositor goes away, pushes stop and Qt ends
// the program as it would anyway.
class WaylandPresenter final : public FramePresenter {
public:
  // Null unless Qt runs on Wayland with a compositor that shares memory (wl_shm) and our
  // memory can be shared. Asks the compositor once, and waits for that answer.
  static std::unique_ptr<WaylandPresenter> Create(QWidget& window);
  ~WaylandPresenter() override;

private:
  WaylandPresenter(QWidget& window, wl_display* display, wl_event_queue* queue, wl_shm* shm, FrameFormat format);
  bool Dispatch() override;
  // The window's surface while it can show something, else null.
  wl_surface* Target() override;
  bool MakeFrames(FramePair& frames, int width, int height) override;
  void BeforeAttach(wl_surface* target, int width, int height) override;
  wl_display* Display() const override { return display_; }

  QWidget& window_;
  wl_display* display_;
  wl_event_queue* queue_;
  wl_shm* shm_;
  // How the frames are told to the compositor; ARGB only on a surface Qt marks opaque.
  FrameFormat format_;
  wl_surface* target_ = nullptr;
  // Forgets target_ when the window hides; cut when the presenter goes.
  QMetaObject::Connection watch_;
};

} // namespace platform
