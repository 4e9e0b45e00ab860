#include "e2e/Desktop.h"

#include <cstdlib>

namespace e2e {

long NonBlack(const Screenshot& shot) {
  return static_cast<long>(std::count_if(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p != kBlack; }));
}

bool DiffersOutside(const Screenshot& a, const Screenshot& b, const Rect& ignore) {
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) != b.At(x, y) && !ignore.Contains(x, y)) {
        return true;
      }
    }
  }
  return false;
}

::testing::AssertionResult CentredBox(XClient& x, WindowId box, ScreenSize screen, Rect& frame) {
  const bool centred = WaitUntil(3s, [&] {
    const auto client = x.Geometry(box);
    if (!client) {
      return false;
    }
    const FrameExtents e = x.Extents(box);
    frame = {client->x - static_cast<int>(e.left), client->y - static_cast<int>(e.top),
             client->width + static_cast<int>(e.left + e.right), client->height + static_cast<int>(e.top + e.bottom)};
    return std::abs(2 * frame.x + frame.width - screen.width) <= 4 && std::abs(2 * frame.y + frame.height - screen.height) <= 4;
  });
  if (!centred) {
    return ::testing::AssertionFailure() << "the box's frame " << ToString(frame) << " is not centred on the "
                                         << Name(screen) << " screen within 2 px";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult KeepsChangingForASecond(Desktop& desktop, const Rect& ignore) {
  const auto start = Clock::now();
  Screenshot previous = desktop.Shot().first;
  bool early = false;
  bool late = false;
  while (Clock::now() - start < 1s) {
    std::this_thread::sleep_for(100ms);
    Screenshot next = desktop.Shot().first;
    if (DiffersOutside(previous, next, ignore)) {
      (Clock::now() - start < 500ms ? early : late) = true;
    }
    previous = std::move(next);
  }
  if (!early || !late) {
    return ::testing::AssertionFailure() << "the screen behind stood still in the " << (early ? "second" : "first")
                                         << " half of the second";
  }
  return ::testing::AssertionSuccess();
}

} // namespace e2e
