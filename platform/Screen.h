#pragma once

namespace platform {

// The primary display, in the window system's logical pixels, read at each call.
class TScreen {
public:
  int Width() const;
  int Height() const;
};

extern TScreen* Screen;

} // namespace platform
