#pragma once

#include "platform/saver/SaverTarget.h"

#include <memory>
#include <string>

class QObject;

namespace platform {

class LayerSurface;
class Presenter;

// The background of a Wayland desktop as a screen saver's target: --root there, where a
// rootless XWayland's root window is never seen. A surface in the compositor's background
// layer (LayerSurface), on one output, under every window; the compositor sizes it and may
// resize it, and the canvas follows as on an X11 window. The compositor closing it ends the
// message loop, as the X11 window going away does. Needs the application initialised on Wayland.
class LayerTarget final : public SaverTarget {
public:
  // On the output named `output`, or the compositor's choice when empty. Throws
  // TargetWindowError, saying why, when the background cannot be drawn on.
  static std::unique_ptr<LayerTarget> Open(const std::string& output);
  ~LayerTarget() override;

  void Show(TForm& form) override;

private:
  explicit LayerTarget(std::shared_ptr<LayerSurface> layer);
  void Resized();

  std::shared_ptr<LayerSurface> layer_; // and the presenter's, for its frames
  std::unique_ptr<Presenter> presenter_; // until Show hands it to the form
  TForm* form_ = nullptr;
  // The owner of our calls queued to the message loop: they go with it.
  std::unique_ptr<QObject> context_;
};

} // namespace platform
