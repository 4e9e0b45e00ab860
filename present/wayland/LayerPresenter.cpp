/*
 * Answers the steps of FramePresenter's push by forwarding each to one shared LayerSurface.
 */
#include "present/wayland/LayerPresenter.h"

#include "present/wayland/LayerSurface.h"

namespace platform {

LayerPresenter::LayerPresenter(std::shared_ptr<LayerSurface> layer) : FramePresenter(nullptr), layer_(std::move(layer)) {}

// The frames go before the surface whose queue their buffers' events come on.
LayerPresenter::~LayerPresenter() { DropFrames(); }

// May run the layer's OnConfigure and OnClosed inside a push, before its frame is filled.
bool LayerPresenter::Dispatch() { return layer_->Dispatch(); }

wl_surface* LayerPresenter::Target() { return layer_->Surface(); }

bool LayerPresenter::MakeFrames(FramePair& frames, int width, int height) {
  return frames.Make(layer_->Shm(), width, height, FrameFormat::Xrgb);
}

// After a 1920 x 1080 configure, a 1280 x 720 frame acknowledges nothing; the configure waits for
// a frame that matches.
void LayerPresenter::BeforeAttach(wl_surface*, int width, int height) { layer_->AcknowledgeFor(width, height); }

wl_display* LayerPresenter::Display() const { return layer_->Display(); }

} // namespace platform
