#pragma once

#include "present/wayland/FramePresenter.h"

#include <memory>

namespace platform {

class LayerSurface;

// Shows a canvas on a layer surface (the desktop's background), from two frames that take
// turns (FramePresenter). The frames take the canvas's size; the commit of a frame of the size
// the compositor last asked for acknowledges that configure. The presenter keeps the layer
// surface for as long as its frames live: their buffers' events come on the surface's queue.
class LayerPresenter final : public FramePresenter {
public:
  explicit LayerPresenter(std::shared_ptr<LayerSurface> layer);
  ~LayerPresenter() override;

private:
  bool Dispatch() override;
  wl_surface* Target() override;
  bool MakeFrames(FramePair& frames, int width, int height) override;
  void BeforeAttach(wl_surface* target, int width, int height) override;
  wl_display* Display() const override;

  std::shared_ptr<LayerSurface> layer_;
};

} // namespace platform
