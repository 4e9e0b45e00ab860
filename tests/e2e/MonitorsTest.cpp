// The program on a desktop of two monitors side by side, the primary one on either side: the
// window, the spray and the box all go to the primary monitor, and the other stays dark. Laptops
// set to the right of an external screen are the common case of a primary monitor that does not
// start at the desktop's top-left corner.

#include "e2e/Desktop.h"
#include "e2e/SprayReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

// A 1280 x 720 monitor and a 1024 x 720 one to its right: different widths, so that a window or
// a spray sized to the wrong one shows.
constexpr ScreenSize kDesktop{2304, 720};
constexpr Rect kLeft{0, 0, 1280, 720};
constexpr Rect kRight{1280, 0, 1024, 720};
constexpr auto kSprayTimeout = 20s;

struct Layout {
  const char* name;
  bool primaryOnTheRight;

  Rect Primary() const { return primaryOnTheRight ? kRight : kLeft; }
  Rect Other() const { return primaryOnTheRight ? kLeft : kRight; }
  std::vector<Monitor> Monitors() const {
    return {{"L", kLeft, !primaryOnTheRight}, {"R", kRight, primaryOnTheRight}};
  }
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class TwoMonitors : public testing::TestWithParam<Layout> {};

TEST_P(TwoMonitors, TheWindowCoversThePrimaryTheSprayRisesFromItsBottomCentreAndTheBoxIsCentredOnIt) {
  const Layout& layout = GetParam();
  const Rect primary = layout.Primary();
  const Rect other = layout.Other();
  Desktop desktop(kDesktop, WindowManager::Openbox, layout.Monitors());
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const WindowId main = desktop.MainWindow();

  // The window manager frames and places the window in steps; what counts is where it settles.
  WaitUntil(10s, [&] { return x.Geometry(main) == primary; });
  EXPECT_EQ(ToString(x.Geometry(main).value_or(Rect{})), ToString(primary)) << "the window does not cover the primary monitor";
  const auto state = x.AtomListProperty(main, "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN"), state.end())
      << "the window manager does not hold it full-screen";

  // The rules run on a screen the size of the primary monitor, from its top-left corner; the
  // other monitor shows nothing of the program. New particles come out of the launch point,
  // 10 px above the primary's bottom centre, which the envelope alone cannot tell from an older
  // particle's place.
  const SprayEnvelope envelope(primary.width, primary.height);
  const Rect tip{primary.x + static_cast<int>(envelope.LaunchX()) - 6, primary.y + static_cast<int>(envelope.LaunchY()) - 9,
                 13, 10};
  const auto end = Clock::now() + kSprayTimeout;
  auto nextShot = Clock::now();
  bool launchSeen = false;
  long shots = 0;
  while (!launchSeen && Clock::now() < end) {
    if (Clock::now() >= nextShot) {
      nextShot = Clock::now() + 250ms;
      const Screenshot shot = x.Capture(primary);
      const long ticks = desktop.TheProgram().TicksSoFar();
      const SprayReport report = CompareWithEnvelope(shot, envelope.At(ticks));
      ASSERT_TRUE(report.Clean()) << "on the primary monitor " << ToString(primary) << ": " << report.Describe(ticks);
      ASSERT_EQ(NonBlack(x.Capture(other)), 0) << "the other monitor " << ToString(other) << " shows something";
      ++shots;
    }
    launchSeen = NonBlack(x.Capture(tip)) > 0;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(launchSeen) << "no particle came out of the launch point " << ToString(tip) << " in "
                          << kSprayTimeout.count() << " s (" << shots << " screenshots)";

  ASSERT_TRUE(desktop.TypeInto(main, "Return"));
  const auto box = desktop.WaitForBox(5s);
  ASSERT_TRUE(box) << "Enter opened no box";
  Rect frame;
  EXPECT_TRUE(CentredBox(x, *box, primary, frame));

  ASSERT_TRUE(desktop.TypeInto(*box, "Escape"));
  ASSERT_TRUE(desktop.BoxGone(3s)) << "Escape left the box open";
  ASSERT_TRUE(desktop.TypeInto(main, "Escape"));
  const auto status = desktop.Process().WaitFor(2s);
  ASSERT_TRUE(status) << "the program still ran 2 s after Escape";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

INSTANTIATE_TEST_SUITE_P(SideBySide, TwoMonitors,
                         testing::Values(Layout{"PrimaryOnTheRight", true}, Layout{"PrimaryOnTheLeft", false}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
