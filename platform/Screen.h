#pragma once

namespace platform {

// The primary display, in the window system's logical pixels, read at each call; or, for a form
// shown on another program's window (TargetWindow), that window, at its latest size.
class TScreen {
public:
  int Width() const;
  int Height() const;

  void ShowOnWindowOfSize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
  }

private:
  int windowWidth_ = 0; // 0: the display's own screen
  int windowHeight_ = 0;
};

extern TScreen* Screen;

// The fewest bits a pixel the program draws in, on its own screen or another program's window:
// Qt paints into images of the screen's own format and has none below 15 bits a pixel.
inline constexpr int kLeastDepth = 15;

} // namespace platform
