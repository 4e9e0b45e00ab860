// Failures on the way to the screen, on a real X server: a presenter that loses its shared
// memory hands over to Qt's painting and the spray goes on, and an exception a handler lets out
// ends the program with its one line and status 1.

#include "e2e/Desktop.h"
#include "e2e/IpcNamespace.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#ifndef TREVAN_FAILING_ICONV
#error "TREVAN_FAILING_ICONV names the preloadable library that makes text conversion fail"
#endif

using namespace e2e;

namespace {

long NonBlackIn(const Screenshot& shot, const Rect& area) {
  long count = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      count += shot.At(x, y) != kBlack ? 1 : 0;
    }
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// The shared segment cannot be had after the presenter was chosen: the window is resized while
// the system allows only segments smaller than the new picture.

TEST(LostSharedMemory, AResizeUnderASmallSegmentLimitFallsBackToQtPaintingAndTheSprayGoesOn) {
  if (const std::string why = EnterIpcNamespaceOfOurOwn(); !why.empty()) {
    GTEST_SKIP() << "no IPC namespace of the test's own here (" << why << ")";
  }
  constexpr ScreenSize kScreen{1280, 1024};
  constexpr int kResizedHeight = 1000;
  Desktop desktop(kScreen);
  ASSERT_TRUE(desktop.Launch());
  XClient& x = desktop.X();
  const long pid = desktop.Process().Pid();
  ASSERT_TRUE(WaitUntil(10s, [&] { return NonBlack(desktop.Shot().first) > 0; })) << "the spray never showed";
  if (desktop.Session().SharedMemory()) {
    ASSERT_TRUE(MapsSharedSegment(pid)) << "the program does not show its canvas from shared memory to begin with";
  }

  // Room for the probe a presenter is chosen by, not for the resized picture.
  ASSERT_TRUE(LimitSharedSegments(std::size_t{4} << 20));
  x.RequestLeaveFullScreen(desktop.MainWindow());
  x.RequestResize(desktop.MainWindow(), kScreen.width, kResizedHeight);
  ASSERT_TRUE(WaitUntil(10s, [&] {
    const auto geometry = x.Geometry(desktop.MainWindow());
    return geometry && geometry->height == kResizedHeight;
  })) << "the window was not resized";
  if (desktop.Session().SharedMemory()) {
    EXPECT_TRUE(WaitUntil(5s, [&] { return !MapsSharedSegment(pid); }))
        << "the program still holds a shared segment after the resize";
  }

  const Rect window = *x.Geometry(desktop.MainWindow());
  const Rect outside{0, window.y + window.height, kScreen.width, kScreen.height - window.y - window.height};
  EXPECT_TRUE(KeepsChangingForASecond(desktop, outside)) << "the window stopped changing after the resize";
  EXPECT_GT(NonBlackIn(desktop.Shot().first, window), 0) << "the window is black after the resize";
  EXPECT_TRUE(desktop.Process().Running());
  EXPECT_EQ(desktop.TheProgram().Stderr(), "");
}

// ---------------------------------------------------------------------------------------------
// An exception from inside the message loop: the Windows-1251 conversion of a text fails, as the
// main form is shown or inside the Enter key's handler.

struct ConversionFailure {
  const char* name;
  const char* when;  // TREVAN_TEST_FAILING_ICONV for the preloaded library
  const char* key;   // pressed once the window shows, or null
  const char* line;  // the program's one line on stderr
};

void PrintTo(const ConversionFailure& c, std::ostream* os) { *os << c.name; }

constexpr ConversionFailure kConversionFailures[] = {
    {"AsTheFormIsShown", "open", nullptr,
     "trevan: the Windows-1251 code page is not available (glibc gconv modules missing)\n"},
    {"InTheEnterKeyHandler", "credit-text", "Return", "trevan: Windows-1251 conversion failed\n"},
};

class FailedConversion : public testing::TestWithParam<ConversionFailure> {};

TEST_P(FailedConversion, EndsTheProgramWithItsOneLineAndStatus1) {
  const ConversionFailure& c = GetParam();
  XSession session(800, 600);
  XClient x(session.Display());
  auto environment = session.ClientEnvironment();
  environment["LD_PRELOAD"] = TREVAN_FAILING_ICONV;
  environment["TREVAN_TEST_FAILING_ICONV"] = c.when;
  Program program(environment, session.Dir().Path());
  ChildProcess& process = program.Process();
  if (c.key != nullptr) {
    std::vector<WindowId> windows;
    ASSERT_TRUE(WaitUntil(kStartTimeout, [&] {
      windows = x.VisibleWindowsOf(process.Pid());
      return !windows.empty() || !process.Running();
    }));
    ASSERT_FALSE(windows.empty()) << "the program ended at start:\n" << program.Stderr();
    ASSERT_TRUE(WaitUntil(5s, [&] { return x.HasFocus(windows.front()); })) << "the window never got the focus";
    x.TapKey(c.key);
  }
  const std::optional<ExitStatus> status = process.WaitFor(kStartTimeout);
  ASSERT_TRUE(status.has_value()) << "the program is still running";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  EXPECT_EQ(program.Stderr(), c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedConversion, testing::ValuesIn(kConversionFailures),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
