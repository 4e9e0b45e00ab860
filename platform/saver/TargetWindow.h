#pragma once

#include "platform/saver/SaverTarget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class Presenter;
class TForm;

// "0x400008" or "4194312", as xscreensaver and xwininfo write window ids; nothing else.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// Why a window cannot be drawn on, in a sentence for the user.
class TargetWindowError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A window of another program that a form's canvas is shown on instead of the form's own
// window, as a screen saver draws on the window xscreensaver made for it or on the root
// window. The window stays the other program's: nothing of ours is mapped, no input is taken
// and the pointer is left alone. Only its size, its exposures and its end are listened to.
// Needs the application initialised on X11.
class TargetWindow final : public SaverTarget {
public:
  // The window XSCREENSAVER_WINDOW names, when it is set; else the root window of the display's
  // screen, or the virtual root a desktop advertises over it (__SWM_VROOT).
  static std::unique_ptr<TargetWindow> OpenRoot();
  static std::unique_ptr<TargetWindow> Open(std::uint32_t id);
  ~TargetWindow() override;

  std::uint32_t Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Show(TForm& form) override;

private:
  class Listener;
  TargetWindow(std::uint32_t id, int width, int height);
  void Resized(int width, int height);
  void Exposed(int x, int y, int width, int height);

  std::uint32_t id_;
  int width_;
  int height_;
  std::unique_ptr<Presenter> presenter_; // until Show hands it to the form
  TForm* form_ = nullptr;
  std::unique_ptr<Listener> listener_;
};

} // namespace platform
