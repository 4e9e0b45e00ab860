// The program as a person meets it: started on a real X server with a window manager, driven by
// real key events, seen through real screenshots.

#include "e2e/Desktop.h"
#include "e2e/SprayReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>
#include <tuple>

using namespace e2e;

namespace {

// No particle is ever white: launch colours stop one short of it and fading only lowers them.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr auto kSprayDuration = 20s;

// ---------------------------------------------------------------------------------------------
// At start.

class AtStart : public testing::TestWithParam<ScreenSize> {};

TEST_P(AtStart, OneBlackBorderlessWindowCoversTheScreenWithNoPointerAndIsNamedAndIconed) {
  Desktop desktop(GetParam());
  XClient& x = desktop.X();
  const int width = GetParam().width;
  const int height = GetParam().height;

  // The cursor check must be able to see a pointer at all: over the bare desktop it shows one.
  x.MovePointer(width / 2, height / 2);
  ASSERT_TRUE(WaitUntil(5s, [&] { return x.CurrentCursor().ShowsAnything(); }))
      << "no pointer image over the bare desktop: the cursor check would prove nothing";

  ASSERT_TRUE(desktop.Launch());
  const WindowId window = desktop.MainWindow();
  const long pid = desktop.Process().Pid();

  // The window manager frames and places the window in steps; what counts is where it settles.
  const auto settled = [&] {
    const auto geometry = x.Geometry(window);
    const auto frame = x.FrameGeometry(window);
    const auto state = x.AtomListProperty(window, "_NET_WM_STATE");
    return x.VisibleWindowsOf(pid).size() == 1 && geometry == desktop.Screen() && frame == desktop.Screen() &&
           std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end();
  };
  WaitUntil(10s, settled);
  EXPECT_EQ(x.VisibleWindowsOf(pid).size(), 1U) << "the program shows exactly one top-level window";
  EXPECT_EQ(ToString(x.Geometry(window).value_or(Rect{})), ToString(desktop.Screen()))
      << "the window covers the whole screen from (0, 0)";
  EXPECT_EQ(ToString(x.FrameGeometry(window).value_or(Rect{})), ToString(desktop.Screen()))
      << "the window manager adds no frame around it";
  const FrameExtents extents = x.Extents(window);
  EXPECT_EQ(extents.left + extents.right + extents.top + extents.bottom, 0) << "no decorations";
  const auto state = x.AtomListProperty(window, "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN"), state.end())
      << "the window manager holds it full-screen";

  // Black, apart from what the first ticks may have painted near the launch point. The window
  // may be mapped a moment before its first paint, so the picture is given until then.
  std::pair<Screenshot, long> shot;
  SprayReport report;
  WaitUntil(5s, [&] {
    shot = desktop.Shot();
    report = CompareWithEnvelope(shot.first, desktop.Envelope().At(shot.second));
    return report.Clean() && report.nonBlack <= shot.second;
  });
  EXPECT_TRUE(report.Clean()) << report.Describe(shot.second);
  EXPECT_LE(report.nonBlack, shot.second) << "at most one single-pixel particle per tick so far";

  // The pointer shows nothing over the window, wherever it is.
  for (const auto& [px, py] : {std::pair{width / 2, height / 2}, std::pair{3, 3}, std::pair{width - 4, height - 4}}) {
    x.MovePointer(px, py);
    EXPECT_TRUE(WaitUntil(3s, [&] { return !x.CurrentCursor().ShowsAnything(); }))
        << "the pointer is visible over the window at (" << px << ", " << py << ")";
  }

  EXPECT_EQ(x.Utf8Property(window, "_NET_WM_NAME").value_or("<none>"), kTitle);

  const std::vector<Icon> icons = x.Icons(window);
  const auto icon48 = std::find_if(icons.begin(), icons.end(), [](const Icon& i) { return i.width == 48 && i.height == 48; });
  ASSERT_NE(icon48, icons.end()) << "no 48 x 48 image among the " << icons.size() << " in _NET_WM_ICON";
  EXPECT_TRUE(std::any_of(icon48->argb.begin(), icon48->argb.end(), [](std::uint32_t p) { return (p >> 24U) != 0U; }))
      << "the 48 x 48 icon is fully transparent";

  EXPECT_TRUE(desktop.Process().Running());
}

INSTANTIATE_TEST_SUITE_P(Screens, AtStart, testing::ValuesIn(kScreens),
                         [](const auto& p) { return "At" + Name(p.param); });

// ---------------------------------------------------------------------------------------------
// The spray.

class Spray : public testing::TestWithParam<ScreenSize> {};

TEST_P(Spray, EveryPaintedPixelLiesWhereTheRulesCanPaintItAndNewParticlesStartAtTheLaunchPoint) {
  Desktop desktop(GetParam());
  ASSERT_TRUE(desktop.Launch());
  XClient& x = desktop.X();
  // Where a particle is during its first three or four moves: 2 or 3 px up per tick, less than
  // 1 px sideways. The envelope cannot tell a launch point moved up the screen from an older
  // particle, so new particles must also be seen to come out of this spot.
  const int launchX = static_cast<int>(desktop.Envelope().LaunchX());
  const int launchY = static_cast<int>(desktop.Envelope().LaunchY());
  const Rect tip{launchX - 6, launchY - 9, 13, 10};

  const auto end = desktop.Process().Started() + kSprayDuration;
  auto nextShot = Clock::now();
  long shots = 0;
  long mostPixels = 0;
  int highest = INT_MAX;
  int births = 0;
  bool tipLit = false;
  while (Clock::now() < end) {
    if (Clock::now() >= nextShot) {
      nextShot = Clock::now() + 250ms;
      const auto [shot, ticks] = desktop.Shot();
      const SprayReport report = CompareWithEnvelope(shot, desktop.Envelope().At(ticks));
      ASSERT_TRUE(report.Clean()) << report.Describe(ticks);
      ++shots;
      mostPixels = std::max(mostPixels, report.nonBlack);
      highest = std::min(highest, report.highestRow);
      ASSERT_TRUE(desktop.Process().Running()) << desktop.Process().Status()->Describe();
    }
    const bool lit = NonBlack(x.Capture(tip)) > 0;
    births += lit && !tipLit ? 1 : 0;
    tipLit = lit;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GT(mostPixels, 0) << "no particle showed in " << shots << " screenshots over 20 s";
  // Some 30 launches happen in 20 s, each seen at the tip for 60 to 80 ms.
  EXPECT_GE(births, 3) << "new particles were seen leaving " << ToString(tip) << " only " << births << " times";
  // Every particle rises about 200 px or more before it falls back.
  EXPECT_LT(highest, launchY - 50) << "the spray never rose 50 px above its launch point";
  std::cout << shots << " screenshots, up to " << mostPixels << " particle pixels at once, highest row " << highest
            << ", " << births << " launches seen\n";
}

INSTANTIATE_TEST_SUITE_P(Screens, Spray, testing::ValuesIn(kScreens),
                         [](const auto& p) { return "At" + Name(p.param); });

// ---------------------------------------------------------------------------------------------
// Keys.

class Keys : public testing::TestWithParam<ScreenSize> {};

TEST_P(Keys, EnterAndLeftShowCentredBoxesOverTheRunningSprayAndEscapeEndsTheProgram) {
  Desktop desktop(GetParam());
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const WindowId main = desktop.MainWindow();
  // Some particles to watch behind the box: about one more each 0.9 s.
  ASSERT_TRUE(WaitUntil(40s, [&] { return NonBlack(desktop.Shot().first) >= 3; }, 200ms))
      << "fewer than three particles showed in 40 s";

  // Enter: the credit box.
  ASSERT_TRUE(desktop.TypeInto(main, "Return"));
  const auto credit = desktop.WaitForBox(5s);
  ASSERT_TRUE(credit) << "Enter opened no box";
  EXPECT_EQ(x.Utf8Property(*credit, "_NET_WM_NAME").value_or("<none>"), kTitle);
  // The window manager takes the state over as it manages the box, and may write it in steps.
  std::vector<std::string> creditState;
  EXPECT_TRUE(WaitUntil(5s, [&] {
    creditState = x.AtomListProperty(*credit, "_NET_WM_STATE");
    return std::find(creditState.begin(), creditState.end(), "_NET_WM_STATE_MODAL") != creditState.end();
  })) << "the box is not modal: its _NET_WM_STATE holds " << ::testing::PrintToString(creditState);
  Rect creditFrame;
  EXPECT_TRUE(CentredBox(x, *credit, GetParam(), creditFrame));
  EXPECT_TRUE(KeepsChangingForASecond(desktop, creditFrame));

  // Escape goes to the box and closes it; the program goes on.
  ASSERT_TRUE(desktop.TypeInto(*credit, "Escape"));
  ASSERT_TRUE(desktop.BoxGone(3s)) << "Escape left the box open";
  ASSERT_TRUE(desktop.Process().Running()) << "Escape on the box ended the program";
  EXPECT_TRUE(KeepsChangingForASecond(desktop, {}));

  // Left arrow: the dedication box, whose first line is longer than the credit's.
  ASSERT_TRUE(desktop.TypeInto(main, "Left"));
  const auto dedication = desktop.WaitForBox(5s);
  ASSERT_TRUE(dedication) << "Left arrow opened no box";
  EXPECT_EQ(x.Utf8Property(*dedication, "_NET_WM_NAME").value_or("<none>"), kTitle);
  Rect dedicationFrame;
  EXPECT_TRUE(CentredBox(x, *dedication, GetParam(), dedicationFrame));
  EXPECT_GT(dedicationFrame.width, creditFrame.width) << "the Left-arrow box shows the same text as the Enter box";
  ASSERT_TRUE(desktop.TypeInto(*dedication, "Escape"));
  ASSERT_TRUE(desktop.BoxGone(3s)) << "Escape left the second box open";
  ASSERT_TRUE(desktop.Process().Running());

  // Escape with no box open ends the program, at once and cleanly.
  ASSERT_TRUE(desktop.TypeInto(main, "Escape"));
  ASSERT_TRUE(EndedAfter("Escape", Clock::now(), desktop.Process()));
  const ExitStatus status = *desktop.Process().Status();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe();
}

INSTANTIATE_TEST_SUITE_P(Screens, Keys, testing::ValuesIn(kScreens),
                         [](const auto& p) { return "At" + Name(p.param); });

// ---------------------------------------------------------------------------------------------
// Closing by the window system's own means.

enum class CloseBy { DeleteWindowMessage, WindowManagerRequest };
void PrintTo(CloseBy way, std::ostream* os) { *os << (way == CloseBy::DeleteWindowMessage ? "WM_DELETE_WINDOW" : "_NET_CLOSE_WINDOW"); }

class WindowSystemClose : public testing::TestWithParam<std::tuple<ScreenSize, CloseBy>> {};

TEST_P(WindowSystemClose, EndsTheProgramWithStatus0) {
  const auto [size, way] = GetParam();
  Desktop desktop(size);
  ASSERT_TRUE(desktop.Launch());
  const auto protocols = desktop.X().AtomListProperty(desktop.MainWindow(), "WM_PROTOCOLS");
  ASSERT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end())
      << "the window does not take part in WM_DELETE_WINDOW";
  if (way == CloseBy::DeleteWindowMessage) {
    desktop.X().SendDeleteWindow(desktop.MainWindow());
  } else {
    desktop.X().RequestCloseWindow(desktop.MainWindow());
  }
  ASSERT_TRUE(EndedAfter("the close request", Clock::now(), desktop.Process()));
  const ExitStatus status = *desktop.Process().Status();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowSystemClose,
                         testing::Combine(testing::ValuesIn(kScreens),
                                          testing::Values(CloseBy::DeleteWindowMessage, CloseBy::WindowManagerRequest)),
                         [](const auto& p) {
                           return "At" + Name(std::get<0>(p.param)) +
                                  (std::get<1>(p.param) == CloseBy::DeleteWindowMessage ? "_WmDeleteWindow"
                                                                                           : "_NetCloseWindow");
                         });

// ---------------------------------------------------------------------------------------------
// Faults.

struct ServerLoss {
  const char* name;
  int signal;
  bool boxOpen; // the box's own loop is the one running when the server goes
};

void PrintTo(const ServerLoss& loss, std::ostream* os) { *os << loss.name; }

class ServerDeath : public testing::TestWithParam<std::tuple<ScreenSize, ServerLoss>> {};

TEST_P(ServerDeath, EndsTheProgramWithItsOneLineAndStatus1) {
  const auto [size, loss] = GetParam();
  Desktop desktop(size);
  ASSERT_TRUE(desktop.Launch());
  if (loss.boxOpen) {
    ASSERT_TRUE(desktop.TypeInto(desktop.MainWindow(), "Return"));
    ASSERT_TRUE(desktop.WaitForBox(5s)) << "Enter opened no box";
  }
  desktop.Disconnect();
  // A server told to end takes its own time to close its clients' connections; the program
  // cannot notice before that, so its time is counted from the server's end.
  const auto told = Clock::now();
  desktop.Session().KillServer(loss.signal);
  const auto gone = Clock::now();
  std::cout << "the X server ended " << std::chrono::duration_cast<std::chrono::milliseconds>(gone - told).count()
            << " ms after the signal\n";
  ASSERT_TRUE(EndedAfter("its X server ended", gone, desktop.Process()));
  const auto status = desktop.Process().Status();
  EXPECT_TRUE(status->exited) << "it did not exit but was " << status->Describe();
  EXPECT_EQ(status->code, 1) << "losing the display is a failure, reported as such whatever Qt does";
  // Its own line, whatever Qt says on the way out.
  EXPECT_EQ(desktop.TheProgram().Stderr(), "trevan: lost the connection to the X server\n");
}

constexpr ServerLoss kLosses[] = {
    {"Killed", SIGKILL, false},
    {"Terminated", SIGTERM, false},
    {"KilledWithBoxOpen", SIGKILL, true},
};

INSTANTIATE_TEST_SUITE_P(Screens, ServerDeath,
                         testing::Combine(testing::ValuesIn(kScreens), testing::ValuesIn(kLosses)),
                         [](const auto& p) {
                           return "At" + Name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

// Another program's window is put over part of the canvas and taken away again. Each tick
// repaints the particles in flight, so those come back in any case; what only the retained
// canvas can give back is everything no tick touches: the black around them, and on a small
// screen the stray dots in row 0 and column 0 that are never painted again.
struct CoverCase {
  ScreenSize size;
  bool strayDots; // wait for stray dots under the cover and demand them back
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << Name(c.size) << (c.strayDots ? " with stray dots" : ""); }

class Covering : public testing::TestWithParam<CoverCase> {};

bool StrayDot(int x, int y) { return x == 0 || y == 0; }

constexpr int kCoverAttempts = 10;
// Between covers the spray moves on, so that another cover finds the particles elsewhere.
constexpr auto kBetweenCovers = 400ms;

TEST_P(Covering, TheUncoveredAreaShowsTheCanvasAgain) {
  const CoverCase param = GetParam();
  Desktop desktop(param.size);
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const int w = param.size.width;
  const int h = param.size.height;
  const int launchX = static_cast<int>(desktop.Envelope().LaunchX());
  const int launchY = static_cast<int>(desktop.Envelope().LaunchY());
  // The cover lies over the spray; on the small screen over the top-left corner, where the dots
  // gather.
  const Rect cover = param.strayDots ? Rect{0, 0, w * 3 / 4, h * 2 / 3}
                                     : Rect{std::max(0, launchX - 250), std::max(0, launchY - 400),
                                            std::min(500, w), std::min(410, launchY + 10)};
  // Non-black pixels of row 0 and column 0 under the cover that have not changed since an
  // earlier shot: a live particle passing through the edge moves on within a tick or two, a
  // stray dot stays.
  const auto strayDotsUnder = [&](const Screenshot& earlier, const Screenshot& shot) {
    std::vector<std::pair<int, int>> dots;
    for (int py = cover.y; py < cover.y + cover.height; ++py) {
      for (int px = cover.x; px < cover.x + cover.width; ++px) {
        if (StrayDot(px, py) && shot.At(px, py) != kBlack && earlier.width != 0 && earlier.At(px, py) == shot.At(px, py)) {
          dots.emplace_back(px, py);
        }
      }
    }
    return dots;
  };
  const auto inCover = [&](const Screenshot& shot, std::uint32_t rgb) {
    long n = 0;
    for (int py = cover.y; py < cover.y + cover.height; ++py) {
      for (int px = cover.x; px < cover.x + cover.width; ++px) {
        n += shot.At(px, py) == rgb ? 1 : 0;
      }
    }
    return n;
  };

  Screenshot earlier;
  if (param.strayDots) {
    ASSERT_TRUE(WaitUntil(60s, [&] {
      Screenshot now = desktop.Shot().first;
      const bool enough = strayDotsUnder(earlier, now).size() >= 2;
      earlier = std::move(now);
      return enough;
    }, 300ms)) << "fewer than two stray dots gathered in row 0 and column 0 within 60 s";
    std::this_thread::sleep_for(300ms);
  } else {
    ASSERT_TRUE(WaitUntil(40s, [&] { return NonBlack(desktop.Shot().first) >= 3; }, 200ms));
  }

  // Every dot may have had a particle near enough to paint over it by the time the uncovered
  // area is seen again, more so on a loaded machine; the cover comes and goes again, with the
  // spray moved on, until one dot can be judged.
  int checked = 0;
  for (int attempt = 0; attempt < kCoverAttempts && checked == 0; ++attempt) {
    // The program is held still while the cover comes and goes, so that what the uncovered area
    // shows before it runs again is up to the window system alone.
    desktop.Process().Signal(SIGSTOP);
    Screenshot before;
    ASSERT_TRUE(WaitUntil(3s, [&] {
      Screenshot a = x.Capture();
      std::this_thread::sleep_for(60ms);
      before = x.Capture();
      return a.pixels == before.pixels;
    })) << "the screen did not settle with the program stopped";
    XClient other(desktop.Session().Display());
    const WindowId coverWindow = other.MapCover(cover, kWhite);
    ASSERT_TRUE(WaitUntil(3s, [&] { return inCover(x.Capture(), kWhite) == static_cast<long>(cover.width) * cover.height; }))
        << "the cover did not show";
    other.DestroyWindow(coverWindow);
    x.Sync();
    std::this_thread::sleep_for(100ms);
    // The window system leaves the uncovered area to its owner: it still shows the cover.
    ASSERT_GT(inCover(x.Capture(), kWhite), static_cast<long>(cover.width) * cover.height / 2)
        << "the window system repainted the uncovered area itself, so this check cannot tell";

    desktop.Process().Signal(SIGCONT);
    const auto resumed = Clock::now();
    Screenshot after;
    EXPECT_TRUE(WaitUntil(3s, [&] {
      after = desktop.Shot().first;
      return inCover(after, kWhite) == 0;
    })) << inCover(after, kWhite) << " pixels of the uncovered area still show the other window";
    const long ticksSinceResumed = MostTicksIn(Clock::now() - resumed);
    ASSERT_TRUE(desktop.Process().Running()) << desktop.Process().Status()->Describe();
    const auto [shot, ticks] = desktop.Shot();
    const SprayReport report = CompareWithEnvelope(shot, desktop.Envelope().At(ticks));
    EXPECT_TRUE(report.Clean()) << report.Describe(ticks);

    if (param.strayDots) {
      // A dot may have been painted over by a particle passing it meanwhile; only a dot with no
      // particle near enough to have reached it must be back, in its own colour.
      const int reach = 3 * static_cast<int>(ticksSinceResumed) + 2 * 7 + 2;
      const auto nearParticle = [&](int dx, int dy) {
        for (int py = std::max(0, dy - reach); py <= std::min(h - 1, dy + reach); ++py) {
          for (int px = std::max(0, dx - reach); px <= std::min(w - 1, dx + reach); ++px) {
            if (!StrayDot(px, py) && before.At(px, py) != kBlack) {
              return true;
            }
          }
        }
        return false;
      };
      for (const auto& [dx, dy] : strayDotsUnder(earlier, before)) {
        if (nearParticle(dx, dy)) {
          continue;
        }
        ++checked;
        EXPECT_EQ(Hex(after.At(dx, dy)), Hex(before.At(dx, dy))) << "the stray dot at (" << dx << ", " << dy
                                                                 << ") did not come back";
      }
    }
    if (!param.strayDots) {
      break;
    }
    std::this_thread::sleep_for(kBetweenCovers);
  }
  if (param.strayDots) {
    EXPECT_GT(checked, 0) << "every stray dot had a particle beside it in " << kCoverAttempts
                          << " covers: nothing to check";
  }
}

constexpr CoverCase kCoverCases[] = {
    {{1920, 1080}, false},
    {{1023, 767}, false},
    // Small enough for particles to leave through the top and the left within seconds.
    {{200, 150}, true},
};

INSTANTIATE_TEST_SUITE_P(Screens, Covering, testing::ValuesIn(kCoverCases),
                         [](const auto& p) { return "At" + Name(p.param.size); });

// ---------------------------------------------------------------------------------------------
// No display at all.

struct NoDisplayCase {
  const char* name;
  std::optional<std::string> display; // nullopt: DISPLAY not set
};

// A display number no server answers on: no socket and no lock file for it.
std::string UnusedDisplay() {
  for (int n = 4000;; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
      return ":" + std::to_string(n);
    }
  }
}

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, PrintsOneLineAndExitsWith1) {
  TempDir dir;
  std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"}, {"HOME", dir.Path()}, {"XDG_RUNTIME_DIR", dir.Path()}};
  const std::optional<std::string> display =
      GetParam().display && *GetParam().display == "unused" ? UnusedDisplay() : GetParam().display;
  if (display) {
    env["DISPLAY"] = *display;
  }
  Program program(env, dir.Path());
  const auto status = program.Process().WaitFor(20s);
  ASSERT_TRUE(status) << "the program hung without a display";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  const std::string err = program.Stderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "stderr:\n" << err;
  EXPECT_EQ(err.back(), '\n');
  EXPECT_EQ(program.Stdout(), "");
  if (display && !display->empty()) {
    EXPECT_NE(err.find(*display), std::string::npos) << "the line does not name the display: " << err;
  } else {
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << "the line does not say DISPLAY is missing: " << err;
  }
}

const NoDisplayCase kNoDisplayCases[] = {
    {"DisplayUnset", std::nullopt},
    {"DisplayEmpty", std::string()},
    {"NoServerOnTheDisplay", std::string("unused")},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay, testing::ValuesIn(kNoDisplayCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
