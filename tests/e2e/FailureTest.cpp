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
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if !defined(TREVAN_FAILING_ICONV) || !defined(TREVAN_FAILING_SEGMENTS) || !defined(TREVAN_SHM_WITHOUT_DESCRIPTORS)
#error "TREVAN_FAILING_ICONV, TREVAN_FAILING_SEGMENTS and TREVAN_SHM_WITHOUT_DESCRIPTORS name the libraries the failure tests preload"
#endif

using namespace e2e;

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// How the system is made to refuse large System V segments: by the kernel's own limit
// (kernel.shmmax) in an IPC namespace of the test's own, where the system allows one, or by a
// library preloaded into the program, which refuses them the same way wherever the test runs.
enum class Refusal { KernelInANamespaceOfItsOwn, PreloadedLibrary };

struct RefusalCase {
  const char* name;
  Refusal refusal;
  // The limit holds from the start, so the program shows itself with Qt's painting from the
  // start, as it does on such a system, and Qt's own segments meet it too; else it comes only
  // after the start (the test's way to refuse a segment to a presenter already chosen) and Qt
  // is kept from segments of its own, which it would be refused with a warning on stderr.
  bool fromTheStart = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The largest segment the program may create from the time Lower is called.
class SegmentLimit {
public:
  SegmentLimit(Refusal refusal, const TempDir& dir) : refusal_(refusal), file_(dir.File("segment-limit")) {}
  // The namespace stays this process's: later cases in it get the kernel's limit back.
  ~SegmentLimit() {
    if (!kernelLimit_.empty()) {
      WriteFile(kShmMax, kernelLimit_);
    }
  }
  SegmentLimit(const SegmentLimit&) = delete;
  SegmentLimit& operator=(const SegmentLimit&) = delete;

  // Call before anything is started: the server must share the program's namespace. "" when
  // the limit can be had, else why not.
  std::string Enter() {
    if (refusal_ != Refusal::KernelInANamespaceOfItsOwn) {
      return "";
    }
    std::string why = EnterIpcNamespaceOfOurOwn();
    if (why.empty()) {
      std::ifstream(kShmMax) >> kernelLimit_;
    }
    return why;
  }

  // The program's environment. Memory handed over by file descriptor knows no segment limit, so
  // the program is made to see a server that takes System V ids only, as old ones do; and unless
  // the limit is there `fromTheStart`, Qt's painting, which takes over, sends its pixels over the
  // socket, since its own segments would meet a limit the program could not know of at start.
  void Prepare(std::map<std::string, std::string>& environment, bool fromTheStart) const {
    environment["LD_PRELOAD"] = TREVAN_SHM_WITHOUT_DESCRIPTORS;
    if (!fromTheStart) {
      environment["QT_XCB_NO_MITSHM"] = "1";
    }
    if (refusal_ == Refusal::PreloadedLibrary) {
      environment["LD_PRELOAD"] = std::string(TREVAN_FAILING_SEGMENTS) + ":" + TREVAN_SHM_WITHOUT_DESCRIPTORS;
      environment["TREVAN_TEST_SEGMENT_LIMIT"] = file_;
    }
  }

  bool Lower(std::size_t bytes) const {
    return WriteFile(refusal_ == Refusal::KernelInANamespaceOfItsOwn ? kShmMax : file_, std::to_string(bytes));
  }

private:
  static constexpr const char* kShmMax = "/proc/sys/kernel/shmmax";

  Refusal refusal_;
  std::string file_;
  std::string kernelLimit_;
};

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
// the system allows only segments smaller than the new picture. Or the system allows no segment
// of the screen's size from the start: Qt paints from the start, and on through the resize, with
// nothing said on stderr, though Qt's own segments meet the limit too.

class LostSharedMemory : public testing::TestWithParam<RefusalCase> {};

TEST_P(LostSharedMemory, AResizeUnderASmallSegmentLimitFallsBackToQtPaintingAndTheSprayGoesOn) {
  constexpr ScreenSize kScreen{1280, 1024};
  constexpr int kResizedHeight = 1000;
  // Room for the probe a presenter is chosen by, not for the resized picture; nor, from the
  // start, for a screenful.
  constexpr std::size_t kResizedOutOfReach = std::size_t{4} << 20;
  constexpr std::size_t kScreenOutOfReach = std::size_t{1} << 20;
  const bool fromTheStart = GetParam().fromTheStart;
  TempDir dir;
  SegmentLimit limit(GetParam().refusal, dir);
  if (const std::string why = limit.Enter(); !why.empty()) {
    GTEST_SKIP() << "no IPC namespace of the test's own here (" << why << "); the preloaded case stands in";
  }
  if (fromTheStart) {
    ASSERT_TRUE(limit.Lower(kScreenOutOfReach));
  }
  XSession session(kScreen.width, kScreen.height);
  XClient x(session.Display());
  auto environment = session.ClientEnvironment();
  limit.Prepare(environment, fromTheStart);
  Program program(environment, session.Dir().Path());
  ChildProcess& process = program.Process();
  const long pid = process.Pid();
  std::vector<WindowId> windows;
  ASSERT_TRUE(WaitUntil(kStartTimeout, [&] {
    windows = x.VisibleWindowsOf(pid);
    return !windows.empty() || !process.Running();
  }));
  ASSERT_FALSE(windows.empty()) << "the program ended at start:\n" << program.Stderr();
  const WindowId window = windows.front();
  ASSERT_TRUE(WaitUntil(10s, [&] { return NonBlack(x.Capture()) > 0; })) << "the spray never showed";
  if (session.SharedMemory() && !fromTheStart) {
    ASSERT_TRUE(MapsSharedSegment(pid)) << "the program does not show its canvas from shared memory to begin with";
  }
  if (!fromTheStart) {
    ASSERT_TRUE(limit.Lower(kResizedOutOfReach));
  }
  x.RequestLeaveFullScreen(window);
  x.RequestResize(window, kScreen.width, kResizedHeight);
  ASSERT_TRUE(WaitUntil(10s, [&] {
    const auto geometry = x.Geometry(window);
    return geometry && geometry->height == kResizedHeight;
  })) << "the window was not resized";
  if (session.SharedMemory()) {
    EXPECT_TRUE(WaitUntil(5s, [&] { return !MapsSharedSegment(pid); }))
        << "the program still holds a shared segment after the resize";
  }

  // Shots about every 100 ms for a second: the window must change in both halves of it.
  const Rect area = *x.Geometry(window);
  const Rect outside{0, area.y + area.height, kScreen.width, kScreen.height - area.y - area.height};
  const auto start = Clock::now();
  Screenshot previous = x.Capture();
  bool early = false;
  bool late = false;
  while (Clock::now() - start < 1s) {
    std::this_thread::sleep_for(100ms);
    Screenshot next = x.Capture();
    if (DiffersOutside(previous, next, outside)) {
      (Clock::now() - start < 500ms ? early : late) = true;
    }
    previous = std::move(next);
  }
  EXPECT_TRUE(early && late) << "the window stood still after the resize (changed in the first half: " << early
                             << ", in the second: " << late << ")";
  EXPECT_GT(NonBlackIn(previous, area), 0) << "the window is black after the resize";
  if (testing::Test::HasFailure()) {
    const std::string shot = std::string("LostSharedMemory-") + GetParam().name + ".ppm";
    previous.Save(shot);
    std::cerr << "screenshot: " << shot << "\n" << session.Logs();
  }
  EXPECT_TRUE(process.Running());
  EXPECT_EQ(program.Stderr(), "");
}

constexpr RefusalCase kRefusals[] = {
    {"KernelLimitInANamespaceOfItsOwn", Refusal::KernelInANamespaceOfItsOwn},
    {"PreloadedLimit", Refusal::PreloadedLibrary},
    {"KernelLimitFromTheStart", Refusal::KernelInANamespaceOfItsOwn, true},
    {"PreloadedLimitFromTheStart", Refusal::PreloadedLibrary, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, LostSharedMemory, testing::ValuesIn(kRefusals),
                         [](const auto& p) { return std::string(p.param.name); });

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
