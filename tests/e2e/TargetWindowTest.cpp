// The program as a screen saver runs it: drawing on a window it is given (--window-id), on the
// root window of a bare server (--root), and started by the real xscreensaver daemon on the
// window the daemon made for it. In every case the rules are those of the form, on the given
// window's size; nothing of the program's own is mapped, and it ends quietly when told to.

#include "e2e/CanvasDump.h"
#include "e2e/Desktop.h"
#include "e2e/IpcNamespace.h"
#include "e2e/SprayReport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(TREVAN_FROZEN_PROGRAM) || !defined(TREVAN_FAILING_SEGMENTS) || !defined(TREVAN_FAILING_ALLOCATIONS)
#error "TREVAN_FROZEN_PROGRAM, TREVAN_FAILING_SEGMENTS and TREVAN_FAILING_ALLOCATIONS name the frozen build and the libraries the tests preload"
#endif

using namespace e2e;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr Rect kGiven{64, 32, 320, 240};
constexpr int kGrownWidth = 640;
constexpr int kGrownHeight = 480;

std::string IdText(WindowId window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// Count of non-black pixels in the part of `area` (of a shot from its top-left corner) that lies
// outside the first width x height pixels.
long LitOutside(const Screenshot& shot, int width, int height) {
  long lit = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      lit += (x >= width || y >= height) && shot.At(x, y) != kBlack ? 1 : 0;
    }
  }
  return lit;
}

// A particle seen this far above the launch point has risen from it: a stray dot would not do.
constexpr int kRise = 40; // px

bool Risen(const SprayEnvelope& envelope, int highestRow) {
  return highestRow < static_cast<int>(envelope.LaunchY()) - kRise;
}

// Watches `area` of the screen, a window `envelope` was made for, for `duration` from the
// program's start: every shot must lie inside the envelope, and some particle must show.
::testing::AssertionResult SprayShowsIn(XClient& x, const Rect& area, Clock::time_point started,
                                        Clock::duration duration, ChildProcess& process) {
  const SprayEnvelope envelope(area.width, area.height);
  long most = 0;
  long shots = 0;
  int highest = INT_MAX;
  while (Clock::now() < started + duration) {
    const Screenshot shot = x.Capture(area);
    const long ticks = MostTicksIn(Clock::now() - started);
    const SprayReport report = CompareWithEnvelope(shot, envelope.At(ticks));
    if (!report.Clean()) {
      return ::testing::AssertionFailure() << report.Describe(ticks);
    }
    if (!process.Running()) {
      return ::testing::AssertionFailure() << "the program ended: " << process.Status()->Describe();
    }
    if (!x.VisibleWindowsOf(process.Pid()).empty()) {
      return ::testing::AssertionFailure() << "the program mapped a window of its own";
    }
    most = std::max(most, report.nonBlack);
    highest = std::min(highest, report.highestRow);
    ++shots;
    if (Risen(envelope, highest) && Clock::now() > started + duration / 4) {
      break;
    }
    std::this_thread::sleep_for(200ms);
  }
  if (!Risen(envelope, highest)) {
    return ::testing::AssertionFailure() << "no particle rose " << kRise << " px from the launch point in " << shots
                                         << " shots of " << ToString(area) << " (" << most << " non-black pixels at most)";
  }
  return ::testing::AssertionSuccess() << most << " non-black pixels at most, all where the rules can paint";
}

// ---------------------------------------------------------------------------------------------
// --window-id: a window another program made.

TEST(GivenWindow, TheSprayShowsInItFollowsItsResizeAndTheProgramEndsWhenItIsDestroyed) {
  XSession session(1024, 768);
  XClient x(session.Display());
  const WindowId window = x.MapCover(kGiven, kBlack);
  Program program(session.ClientEnvironment(), session.Dir().Path(), {"--window-id", IdText(window)});
  const auto report = [&] { return "--- program stderr:\n" + program.Stderr() + session.Logs(); };

  EXPECT_TRUE(SprayShowsIn(x, kGiven, program.Process().Started(), 20s, program.Process())) << report();
  // The pointer is the other program's business: it still shows over the window.
  x.MovePointer(kGiven.x + kGiven.width / 2, kGiven.y + kGiven.height / 2);
  EXPECT_TRUE(x.CurrentCursor().ShowsAnything()) << "the pointer was hidden over the given window";

  // Grown, the launch point moves to the new bottom centre, in the area that was not there.
  x.ResizeWindow(window, kGrownWidth, kGrownHeight);
  const Rect grown{kGiven.x, kGiven.y, kGrownWidth, kGrownHeight};
  long inNewArea = 0;
  long white = 0;
  EXPECT_TRUE(WaitUntil(20s, [&] {
    const Screenshot shot = x.Capture(grown);
    inNewArea = LitOutside(shot, kGiven.width, kGiven.height);
    white += std::count(shot.pixels.begin(), shot.pixels.end(), kWhite);
    return inNewArea > 0 && program.Process().Running();
  }, 200ms)) << "no particle was drawn in the area the window gained\n" << report();
  EXPECT_LT(inNewArea, static_cast<long>(kGrownWidth) * kGrownHeight / 20) << "the new area did not start black";
  EXPECT_EQ(white, 0) << "white pixels, which no particle has";

  x.DestroyWindow(window);
  ASSERT_TRUE(EndedAfter("its window was destroyed", Clock::now(), program.Process())) << report();
  const ExitStatus ended = *program.Process().Status();
  EXPECT_TRUE(ended.exited && ended.code == 0) << ended.Describe() << "\n" << report();
  EXPECT_EQ(program.Stderr(), "");
}

// The window grows past what the system lets one shared segment hold: the canvas goes on to the
// window as images in its own format, with nothing said. The system refuses large segments by
// the kernel's limit (kernel.shmmax) in an IPC namespace of the test's own where one can be
// had, and everywhere by a library preloaded into the program that refuses them the same way.
struct SegmentRefusal {
  const char* name;
  bool kernel; // else the preloaded library
};
void PrintTo(const SegmentRefusal& r, std::ostream* os) { *os << r.name; }

class GivenWindowGrown : public testing::TestWithParam<SegmentRefusal> {};

TEST_P(GivenWindowGrown, PastTheSegmentLimitItGoesOnWithImagesAndTheSprayContinues) {
  const bool kernel = GetParam().kernel;
  if (kernel) {
    if (const std::string why = EnterIpcNamespaceOfOurOwn(); !why.empty()) {
      GTEST_SKIP() << "no IPC namespace of the test's own here (" << why << ")";
    }
  }
  XSession session(1024, 768);
  XClient x(session.Display());
  const WindowId window = x.MapCover(kGiven, kBlack);
  const std::string limitFile = session.Dir().File("segment-limit");
  // Memory handed over by file descriptor knows no segment limit: the program is made to see a
  // server that takes System V ids only, as old ones do.
  auto environment = session.ClientEnvironment();
  environment["LD_PRELOAD"] = TREVAN_SHM_WITHOUT_DESCRIPTORS;
  if (!kernel) {
    environment["LD_PRELOAD"] = std::string(TREVAN_FAILING_SEGMENTS) + ":" + TREVAN_SHM_WITHOUT_DESCRIPTORS;
    environment["TREVAN_TEST_SEGMENT_LIMIT"] = limitFile;
  }
  Program program(environment, session.Dir().Path(), {"--window-id", IdText(window)});
  const long pid = program.Process().Pid();
  const auto report = [&] { return "--- program stderr:\n" + program.Stderr() + session.Logs(); };
  ASSERT_TRUE(WaitUntil(30s, [&] { return NonBlack(x.Capture(kGiven)) > 0 || !program.Process().Running(); }, 100ms))
      << "the spray never showed\n" << report();
  ASSERT_TRUE(program.Process().Running()) << program.Process().Status()->Describe() << "\n" << report();
  if (session.SharedMemory()) {
    ASSERT_TRUE(MapsSharedSegment(pid)) << "the program does not show its canvas from shared memory to begin with";
  }

  // Room for the 320 x 240 picture, not for the 640 x 480 one.
  constexpr std::size_t kLimit = std::size_t{512} << 10;
  ASSERT_TRUE(kernel ? LimitSharedSegments(kLimit) : static_cast<bool>(std::ofstream(limitFile) << kLimit));
  x.ResizeWindow(window, kGrownWidth, kGrownHeight);
  const Rect grown{kGiven.x, kGiven.y, kGrownWidth, kGrownHeight};
  if (session.SharedMemory()) {
    EXPECT_TRUE(WaitUntil(5s, [&] { return !MapsSharedSegment(pid); })) << "the program still holds a shared segment";
  }
  long lit = 0;
  EXPECT_TRUE(WaitUntil(30s, [&] {
    const Screenshot shot = x.Capture(grown);
    lit = NonBlack(shot);
    return LitOutside(shot, kGiven.width, kGiven.height) > 0;
  }, 200ms)) << "no particle was drawn in the area the window gained (" << lit << " non-black pixels in all, "
             << (MapsSharedSegment(pid) ? "a shared segment still mapped" : "no shared segment mapped") << ")\n"
             << report();
  EXPECT_TRUE(program.Process().Running()) << report();
  EXPECT_EQ(program.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, GivenWindowGrown,
                         testing::Values(SegmentRefusal{"KernelLimitInANamespaceOfItsOwn", true},
                                         SegmentRefusal{"PreloadedLimit", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// What the program does as the given window changes size can fail too: here the canvas's
// memory for the new size cannot be had. Like a failure in any handler of the program's own, it
// ends the program with its one line and status 1, though it arose inside Qt's dispatch of
// another program's window events.
TEST(GivenWindow, AFailureAsItIsResizedEndsTheProgramWithItsOneLineAndStatus1) {
  // Without MIT-SHM the canvas keeps its pixels on the heap, where the library can refuse them.
  XSession session(1024, 768, ServerMemory::WithoutMitShm);
  XClient x(session.Display());
  const WindowId window = x.MapCover(kGiven, kBlack);
  const std::string limitFile = session.Dir().File("allocation-limit");
  auto environment = session.ClientEnvironment();
  environment["LD_PRELOAD"] = TREVAN_FAILING_ALLOCATIONS;
  environment["TREVAN_TEST_ALLOCATION_LIMIT"] = limitFile;
  Program program(environment, session.Dir().Path(), {"--window-id", IdText(window)});
  const auto report = [&] { return "--- program stderr:\n" + program.Stderr() + session.Logs(); };
  ASSERT_TRUE(WaitUntil(30s, [&] { return NonBlack(x.Capture(kGiven)) > 0 || !program.Process().Running(); }, 100ms))
      << "the spray never showed\n" << report();
  ASSERT_TRUE(program.Process().Running()) << program.Process().Status()->Describe() << "\n" << report();

  // Room for the 320 x 240 picture, not for the 640 x 480 one.
  ASSERT_TRUE(std::ofstream(limitFile) << (std::size_t{512} << 10));
  x.ResizeWindow(window, kGrownWidth, kGrownHeight);
  const auto ended = program.Process().WaitFor(kStartTimeout);
  ASSERT_TRUE(ended) << "the program still ran " << kStartTimeout.count() << " s after its window grew\n" << report();
  EXPECT_TRUE(ended->exited && ended->code == 1) << ended->Describe() << "\n" << report();
  EXPECT_EQ(program.Stderr(), "trevan: std::bad_alloc\n");
}

TEST(GivenWindow, ItShowsTheCanvasPixelForPixelAndAgainOnceUncovered) {
  XSession session(1024, 768);
  XClient x(session.Display());
  const WindowId window = x.MapCover(kGiven, kBlack);
  const std::string canvasPath = session.Dir().File("canvas.ppm");
  ChildProcess::Options options;
  options.argv = {TREVAN_FROZEN_PROGRAM, canvasPath, "150", IdText(window)};
  options.env = session.ClientEnvironment();
  options.stdoutPath = session.Dir().File("frozen.out");
  options.stderrPath = session.Dir().File("frozen.err");
  options.leavesNothing = true;
  ChildProcess program(options);
  const auto report = [&] { return "--- program stderr:\n" + ReadFile(options.stderrPath) + session.Logs(); };

  ASSERT_TRUE(WaitUntil(40s, [&] { return std::filesystem::exists(canvasPath) || !program.Running(); }, 50ms))
      << "the picture did not stand still within 40 s\n" << report();
  ASSERT_TRUE(program.Running()) << program.Status()->Describe() << "\n" << report();
  const Canvas canvas = ReadPpm(canvasPath);
  ASSERT_EQ(canvas.width, kGiven.width);
  ASSERT_EQ(canvas.height, kGiven.height);
  // Shared memory where the server has it, images in the window's format where it has not.
  EXPECT_EQ(ReadFile(options.stdoutPath),
            std::string("presenter ") + (session.SharedMemory() ? "shared-memory" : "x11-image") + "\n");

  Differences d;
  EXPECT_TRUE(WaitUntil(5s, [&] {
    d = Compare(x.Capture(kGiven), canvas, 1.0);
    return d.count == 0;
  }, 50ms)) << d.count << " pixels of the window differ from the canvas:" << d.examples;
  EXPECT_GT(d.nonBlack, 100) << "the canvas is nearly black, so the comparison proves little";

  XClient other(session.Display());
  const Rect cover{kGiven.x + kGiven.width / 4, kGiven.y + kGiven.height / 3, kGiven.width, kGiven.height};
  const WindowId coverWindow = other.MapCover(cover, kWhite);
  ASSERT_TRUE(WaitUntil(3s, [&] { return x.Capture(cover).At(0, 0) == kWhite; })) << "the cover did not show";
  other.DestroyWindow(coverWindow);
  EXPECT_TRUE(WaitUntil(3s, [&] {
    d = Compare(x.Capture(kGiven), canvas, 1.0);
    return d.count == 0;
  }, 50ms)) << d.count << " pixels of the window differ from the canvas once uncovered:" << d.examples;
  EXPECT_TRUE(program.Running());
}

// ---------------------------------------------------------------------------------------------
// --root on a server with nothing else on it, ended by each of the signals a saver may send.

struct StopSignal {
  const char* name;
  int number;
};
void PrintTo(const StopSignal& s, std::ostream* os) { *os << s.name; }

class OnTheRootWindow : public testing::TestWithParam<StopSignal> {};

TEST_P(OnTheRootWindow, TheSprayShowsAndTheSignalEndsTheProgramWithStatus0AndNothingSaid) {
  constexpr ScreenSize kSize{800, 600};
  XSession session(kSize.width, kSize.height, ServerMemory::Shared, WindowManager::None);
  XClient x(session.Display());
  Program program(session.ClientEnvironment(), session.Dir().Path(), {"--root"});
  const auto report = [&] { return "--- program stderr:\n" + program.Stderr() + session.Logs(); };

  ASSERT_TRUE(SprayShowsIn(x, {0, 0, kSize.width, kSize.height}, program.Process().Started(), 20s, program.Process()))
      << report();
  const auto sent = Clock::now();
  program.Process().Signal(GetParam().number);
  ASSERT_TRUE(EndedAfter(GetParam().name, sent, program.Process())) << report();
  const ExitStatus ended = *program.Process().Status();
  EXPECT_TRUE(ended.exited && ended.code == 0) << ended.Describe() << "\n" << report();
  EXPECT_EQ(program.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, OnTheRootWindow,
                         testing::Values(StopSignal{"SIGTERM", SIGTERM}, StopSignal{"SIGINT", SIGINT},
                                         StopSignal{"SIGHUP", SIGHUP}),
                         [](const auto& p) { return std::string(p.param.name); });

// A desktop that paints its background in a window of its own over the root names that window
// the virtual root (__SWM_VROOT); --root draws there, where it can be seen.
TEST(UnderADesktop, TheRootOptionDrawsOnTheVirtualRootItAdvertises) {
  XSession session(800, 600, ServerMemory::Shared, WindowManager::None);
  XClient x(session.Display());
  const Rect desktop{100, 80, 400, 300};
  const WindowId virtualRoot = x.MapCover(desktop, kBlack);
  x.SetWindowProperty(virtualRoot, "__SWM_VROOT", virtualRoot);
  Program program(session.ClientEnvironment(), session.Dir().Path(), {"--root"});
  EXPECT_TRUE(SprayShowsIn(x, desktop, program.Process().Started(), 20s, program.Process()))
      << "--- program stderr:\n" << program.Stderr() << session.Logs();
}

// ---------------------------------------------------------------------------------------------
// Under Debian's xscreensaver, which refuses to start its programs as root: as root the daemon
// runs as nobody, and the program is copied where nobody can run it.

// How to run a command as the daemon's user.
std::vector<std::string> AsSaverUser(std::vector<std::string> argv) {
  if (geteuid() == 0) {
    argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  return argv;
}

// /proc/PID of a process running `path`, if there is one.
std::optional<pid_t> FindProcess(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
    if (cmdline.substr(0, cmdline.find('\0')) == path) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return std::nullopt;
}

// The window xscreensaver gave the process, from its environment.
std::optional<WindowId> SaverWindowOf(pid_t pid) {
  const std::string environ = ReadFile("/proc/" + std::to_string(pid) + "/environ");
  const std::string name = "XSCREENSAVER_WINDOW=";
  for (std::size_t at = 0; at < environ.size(); at = environ.find('\0', at) + 1) {
    if (environ.compare(at, name.size(), name) == 0) {
      return std::stoul(environ.substr(at + name.size(), environ.find('\0', at) - at - name.size()), nullptr, 0);
    }
    if (environ.find('\0', at) == std::string::npos) {
      break;
    }
  }
  return std::nullopt;
}

// When the kernel made process `pid`, on the test's clock; never later than that. The kernel
// counts it in clock ticks since boot, rounded down, on the boot clock, which runs with the
// test's monotonic one but for time spent suspended; the monotonic clock is read first, so what
// is computed can only come out early.
std::optional<Clock::time_point> StartOf(pid_t pid) {
  const auto now = Clock::now();
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto paren = stat.rfind(") ");
  if (paren == std::string::npos) {
    return std::nullopt;
  }
  // Field 22, starttime: the 20th after the name, which ends the second.
  std::istringstream fields(stat.substr(paren + 2));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  if (!fields) {
    return std::nullopt;
  }
  const auto age = std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec) -
                   std::chrono::nanoseconds(std::stoll(field) * (1'000'000'000LL / sysconf(_SC_CLK_TCK)));
  return now - std::chrono::duration_cast<Clock::duration>(age);
}

// Running, not a zombie waiting for a parent that is gone.
bool Alive(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto paren = stat.rfind(") ");
  return paren != std::string::npos && stat[paren + 2] != 'Z';
}

class SaverHome {
public:
  SaverHome() {
    char pattern[] = "/tmp/trevan-saver-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    home_ = root_ + "/home";
    program_ = root_ + "/trevan";
    chmod(root_.c_str(), 0755);
    std::filesystem::create_directory(home_);
    std::filesystem::copy_file(TREVAN_PROGRAM, program_);
    chmod(program_.c_str(), 0755);
    std::ofstream(home_ + "/.xscreensaver") << "mode: one\n"
                                                "selected: 0\n"
                                                "timeout: 0:30:00\n"
                                                "lock: False\n"
                                                "fade: False\n"
                                                "unfade: False\n"
                                                "splash: False\n"
                                                "dpmsEnabled: False\n"
                                                "programs: \"Trevan\" "
                                             << program_ << " --root \\n\n";
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      const group* nogroup = getgrnam("nogroup");
      if (nobody == nullptr || nogroup == nullptr) {
        throw std::runtime_error("no user nobody or group nogroup to run xscreensaver as");
      }
      for (const std::string& path : {home_, home_ + "/.xscreensaver"}) {
        if (chown(path.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) {
          throw std::runtime_error("cannot hand " + path + " to nobody");
        }
      }
    }
  }
  ~SaverHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SaverHome(const SaverHome&) = delete;
  SaverHome& operator=(const SaverHome&) = delete;

  const std::string& Home() const { return home_; }
  const std::string& ProgramPath() const { return program_; }

private:
  std::string root_;
  std::string home_;
  std::string program_;
};

TEST(UnderXScreenSaver, TheSaversWindowShowsTheSprayAndUnblankingEndsTheProgram) {
  constexpr ScreenSize kSize{1024, 768};
  XSession session(kSize.width, kSize.height);
  XClient x(session.Display());
  SaverHome saver;
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/bin:/bin"}, {"HOME", saver.Home()}, {"DISPLAY", session.Display()}, {"LANG", "C.UTF-8"}};
  ChildProcess::Options daemon;
  daemon.argv = AsSaverUser({"xscreensaver", "-no-splash", "-verbose"});
  daemon.env = env;
  daemon.stderrPath = session.Dir().File("xscreensaver.log");
  ChildProcess xscreensaver(daemon);
  const auto report = [&] { return "--- xscreensaver:\n" + ReadFile(daemon.stderrPath) + session.Logs(); };

  const auto command = [&](const char* verb) {
    ChildProcess::Options options;
    options.argv = AsSaverUser({"xscreensaver-command", verb});
    options.env = env;
    ChildProcess run(options);
    const auto status = run.WaitFor(10s);
    return status && status->exited && status->code == 0;
  };
  // The daemon answers once it has started.
  ASSERT_TRUE(WaitUntil(20s, [&] { return command("-activate") || !xscreensaver.Running(); }, 250ms))
      << "xscreensaver did not take -activate\n" << report();
  ASSERT_TRUE(xscreensaver.Running()) << xscreensaver.Status()->Describe() << "\n" << report();
  const auto activated = Clock::now();

  std::optional<pid_t> pid;
  ASSERT_TRUE(WaitUntil(10s, [&] { return (pid = FindProcess(saver.ProgramPath())).has_value(); }, 50ms))
      << "xscreensaver did not start the program within 10 s\n" << report();

  // xscreensaver marks its own window with the pid of the program it runs there: that one
  // window may carry it, no other.
  const std::optional<WindowId> given = SaverWindowOf(*pid);
  ASSERT_TRUE(given) << "the program was started without XSCREENSAVER_WINDOW";
  // Its ticks count from its own start, which need not come after -activate has returned: the
  // daemon starts it as it answers, xscreensaver-command often sees the answer only a tenth of a
  // second later, and on a loaded machine the command can end later still. The kernel's record
  // of the program's start is a clock that no lateness on either side can put late.
  const std::optional<Clock::time_point> started = StartOf(*pid);
  ASSERT_TRUE(started) << "no start time of the program in /proc/" << *pid << "/stat";
  std::cout << "the program started "
            << std::chrono::duration_cast<std::chrono::milliseconds>(activated - *started).count()
            << " ms before xscreensaver-command -activate returned\n";
  const auto onlyTheSaversWindow = [&] {
    const auto windows = x.VisibleWindowsOf(*pid);
    return std::all_of(windows.begin(), windows.end(), [&](WindowId w) { return w == *given; });
  };

  // The spray, in the daemon's full-screen window, from the bottom centre of the screen.
  const SprayEnvelope envelope(kSize.width, kSize.height);
  long most = 0;
  int highest = INT_MAX;
  WaitUntil(20s, [&] {
    const Screenshot shot = x.Capture();
    const long ticks = MostTicksIn(Clock::now() - *started);
    const SprayReport seen = CompareWithEnvelope(shot, envelope.At(ticks));
    EXPECT_TRUE(seen.Clean()) << seen.Describe(ticks);
    EXPECT_TRUE(onlyTheSaversWindow()) << "the program mapped a window of its own";
    most = std::max(most, seen.nonBlack);
    highest = std::min(highest, seen.highestRow);
    return !seen.Clean() || Risen(envelope, highest);
  }, 200ms);
  ASSERT_TRUE(Risen(envelope, highest)) << "no particle rose from the bottom centre of the saver's window ("
                                        << most << " non-black pixels at most)\n" << report();
  std::cout << most << " non-black pixels in the saver's window "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *started).count()
            << " ms after the program started\n";

  // The daemon unblanks, then ends the program with SIGTERM; both count.
  const auto unblanking = Clock::now();
  ASSERT_TRUE(command("-deactivate")) << report();
  std::cout << "xscreensaver-command -deactivate returned after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - unblanking).count() << " ms\n";
  EXPECT_TRUE(EndedAfter("-deactivate", unblanking, [&] { return !Alive(*pid); })) << report();
  EXPECT_TRUE(x.VisibleWindowsOf(*pid).empty());
  EXPECT_EQ(ReadFile(daemon.stderrPath).find("trevan:"), std::string::npos) << "the program wrote to stderr\n" << report();
}

} // namespace
