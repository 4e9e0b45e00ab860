#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

class QRegion;

namespace raster {
class PixelSurface;
}

namespace platform {

// What takes a form's canvas to the screen. A form's window gets one when it is first shown
// (ChoosePresenter, the one place the choice is made) and from then on calls Present in a turn
// of the message loop in which the canvas changed, and Expose when the window system asks for
// part of the window again (FormWindow::PresentNow).
class Presenter {
public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  virtual ~Presenter() = default;

  // Takes the surface over: moves its pixels to where this presenter reads them and sets the
  // tile size its changes are tracked in (raster::PixelSurface::MoveTo). Called once, before anything
  // else; the surface then counts as changed all over.
  virtual void Adopt(raster::PixelSurface& surface) = 0;

  // Hands what the surface's dirty map holds to the window system and clears the map. Never
  // waits for the window system to answer.
  virtual void Present(raster::PixelSurface& surface) = 0;

  // Shows `area` of the window (in the window's own logical pixels) from the surface as it
  // stands: the window system lost it, say because another window covered it.
  virtual void Expose(const raster::PixelSurface& surface, const QRegion& area) = 0;

  // False once the presenter has lost what it needs to show the canvas (memory it shares with
  // the window system, refused for a new size): the form's window then has Qt paint instead.
  bool CanShow() const { return canShow_; }

  // Figures for tests and benchmarks: pixels and requests handed on by Present so far.
  std::uint64_t PixelsPresented() const { return pixelsPresented_; }
  std::uint64_t Presents() const { return presents_; }
  // Time spent inside Present so far, where the presenter keeps count of it: by the clock on
  // the wall, and on a processor (the rest is time others ran while the push waited for one).
  std::chrono::nanoseconds PresentTime() const { return presentTime_; }
  std::chrono::nanoseconds PresentCpuTime() const { return presentCpuTime_; }

protected:
  void CannotShow() { canShow_ = false; }
  void Count(std::uint64_t pixels) {
    pixelsPresented_ += pixels;
    ++presents_;
  }

  void CountTime(std::chrono::nanoseconds wall, std::chrono::nanoseconds cpu) {
    presentTime_ += wall;
    presentCpuTime_ += cpu;
  }
  // The calling thread's time on a processor so far, for CountTime.
  static std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }

private:
  bool canShow_ = true;
  std::chrono::nanoseconds presentTime_{0};
  std::chrono::nanoseconds presentCpuTime_{0};
  std::uint64_t pixelsPresented_ = 0;
  std::uint64_t presents_ = 0;
};

} // namespace platform
