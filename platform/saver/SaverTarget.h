#pragma once

#include <functional>

namespace platform {

class TForm;

// Where a screen saver's form shows its canvas instead of its own window: another program's X11
// window (TargetWindow) or the background of a Wayland desktop (LayerTarget). Its size is the
// Screen's from the moment it is opened.
class SaverTarget {
public:
  SaverTarget() = default;
  SaverTarget(const SaverTarget&) = delete;
  SaverTarget& operator=(const SaverTarget&) = delete;
  virtual ~SaverTarget() = default;

  // From now on `form`'s canvas is shown here, and the form's own window never is. The target
  // going away ends the message loop.
  virtual void Show(TForm& form) = 0;

  // Called once the target has a new size, which the Screen already gives.
  std::function<void()> OnResize;
};

} // namespace platform
