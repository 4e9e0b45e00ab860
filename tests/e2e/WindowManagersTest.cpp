// The program under window managers other than openbox: i3, a tiling one whose bar takes a strip
// of the screen from every window that is not full-screen.

#include "e2e/Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace e2e;

namespace {

inline constexpr ScreenSize kI3Screen{1280, 720};

// What the window manager has made of the main window, for the assertions and their messages.
struct MainWindowState {
  bool fullScreen = false;
  Rect geometry;

  std::string Describe() const {
    return std::string(fullScreen ? "full-screen" : "not full-screen") + " at " + ToString(geometry);
  }
};

MainWindowState StateOf(XClient& x, WindowId window) {
  const std::vector<std::string> state = x.AtomListProperty(window, "_NET_WM_STATE");
  return {std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end(), x.Geometry(window).value_or(Rect{})};
}

// Full screen, looked at every 20 ms for `span`: the first look that finds it otherwise fails.
::testing::AssertionResult StaysFullScreen(Desktop& desktop, Clock::duration span, const char* when) {
  const auto start = Clock::now();
  do {
    const MainWindowState seen = StateOf(desktop.X(), desktop.MainWindow());
    if (!seen.fullScreen || seen.geometry != desktop.Screen()) {
      return ::testing::AssertionFailure()
             << when << ", "
             << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
             << " ms on, the main window is " << seen.Describe() << " on a " << Name(desktop.Size()) << " screen";
    }
    std::this_thread::sleep_for(20ms);
  } while (Clock::now() - start < span);
  return ::testing::AssertionSuccess();
}

// i3 takes a window out of full screen when another window of its workspace asks to be
// activated, and never puts it back. Each box, while it is open and after it has gone, leaves the
// main window full-screen over the whole screen, bar and all, and the keys still reach the box.
TEST(UnderI3, TheWindowStaysFullScreenWhileBoxesAreOpenAndAfterTheyClose) {
  Desktop desktop(kI3Screen, WindowManager::I3);
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const WindowId main = desktop.MainWindow();
  ASSERT_TRUE(WaitUntil(5s, [&] {
    const MainWindowState seen = StateOf(x, main);
    return seen.fullScreen && seen.geometry == desktop.Screen();
  })) << "at start the main window is " << StateOf(x, main).Describe();

  for (const char* key : {"Return", "Left"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(desktop.TypeInto(main, key));
    const auto box = desktop.WaitForBox(5s);
    ASSERT_TRUE(box) << key << " opened no box";
    ASSERT_TRUE(WaitUntil(5s, [&] { return x.HasFocus(*box); })) << "the box never had the keyboard focus (it is on "
                                                                 << x.FocusedWindow() << ")";
    EXPECT_TRUE(StaysFullScreen(desktop, 1s, "with the box open"));
    EXPECT_TRUE(x.Viewable(*box)) << "the box went out of sight behind the full-screen window";

    ASSERT_TRUE(desktop.TypeInto(*box, "Escape"));
    ASSERT_TRUE(desktop.BoxGone(3s)) << "Escape left the box open";
    EXPECT_TRUE(StaysFullScreen(desktop, 1s, "after the box closed"));
  }

  ASSERT_TRUE(desktop.TypeInto(main, "Escape"));
  ASSERT_TRUE(EndedAfter("Escape", Clock::now(), desktop.Process()));
  const ExitStatus status = *desktop.Process().Status();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe();
}

} // namespace
