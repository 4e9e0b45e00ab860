// What the window shows, read back from the X server, against the canvas the program holds,
// pixel for pixel: once the picture stands still, and again after another window has covered
// part of it and gone. The program is the frozen build (FrozenProgram.cpp): the real form,
// window and presenter, with the timer stopped after a fixed number of ticks, so nothing but the
// window system's requests to show an area again can put the uncovered pixels back.

#include "e2e/CanvasDump.h"
#include "e2e/ChildProcess.h"
#include "e2e/IpcNamespace.h"
#include "e2e/XClient.h"
#include "e2e/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#ifndef TREVAN_FROZEN_PROGRAM
#error "TREVAN_FROZEN_PROGRAM names the frozen build of the program"
#endif

using namespace e2e;

namespace {

constexpr auto kFreezeTimeout = 40s;
constexpr int kLiveTicks = 150; // 3 s of ticks presented one by one before the picture stands still
constexpr std::uint32_t kWhite = 0xFFFFFF;

template <class Condition>
bool WaitUntil(Clock::duration timeout, Condition&& condition, Clock::duration step = 50ms) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(step);
  }
  return true;
}

// How the program hands its memory to a server with MIT-SHM.
enum class Handover {
  AsOffered,     // by file descriptor where the server takes one (MIT-SHM 1.2)
  SystemVIdOnly, // the server seems to take System V ids only, as old ones do
  // ... and to make no pixmaps of shared memory either: the program cannot show its canvas from
  // memory it shares, while Qt's painting still puts its images from segments of its own
  SystemVIdOnlyWithoutPixmaps,
};

struct ReadBackCase {
  const char* name;
  int width;
  int height;
  double scale;      // QT_SCALE_FACTOR; 1 is none
  ServerMemory memory;
  Handover handover = Handover::AsOffered;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

class ReadBack : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, TheWindowShowsTheCanvasPixelForPixelAndAgainOnceUncovered) {
  const ReadBackCase param = GetParam();
  if (param.memory == ServerMemory::ApartFromClients && !XSession::PrivateNamespaces().empty()) {
    GTEST_SKIP() << XSession::PrivateNamespaces();
  }
  XSession session(param.width, param.height, param.memory);
  const std::string canvasPath = session.Dir().File("canvas.ppm");
  ChildProcess::Options options;
  options.argv = session.ClientCommand({TREVAN_FROZEN_PROGRAM, canvasPath, std::to_string(kLiveTicks)});
  options.env = session.ClientEnvironment();
  if (param.handover != Handover::AsOffered) {
    options.env["LD_PRELOAD"] = TREVAN_SHM_WITHOUT_DESCRIPTORS;
  }
  const bool withoutPixmaps = param.handover == Handover::SystemVIdOnlyWithoutPixmaps;
  if (withoutPixmaps) {
    options.env["TREVAN_TEST_SHM_WITHOUT_PIXMAPS"] = "1";
  }
  if (param.scale != 1.0) {
    std::ostringstream scale;
    scale << param.scale;
    options.env["QT_SCALE_FACTOR"] = scale.str();
  }
  options.stdoutPath = session.Dir().File("frozen.out");
  options.stderrPath = session.Dir().File("frozen.err");
  options.leavesNothing = true;
  ChildProcess program(options);
  const auto report = [&] { return "--- program stderr:\n" + ReadFile(options.stderrPath) + session.Logs(); };

  ASSERT_TRUE(WaitUntil(kFreezeTimeout, [&] { return std::filesystem::exists(canvasPath) || !program.Running(); }))
      << "the picture did not stand still within " << kFreezeTimeout.count() << " s\n" << report();
  ASSERT_TRUE(program.Running()) << program.Status()->Describe() << "\n" << report();
  const Canvas canvas = ReadPpm(canvasPath);
  ASSERT_EQ(canvas.width, static_cast<int>(std::lround(param.width / param.scale)));
  ASSERT_EQ(canvas.height, static_cast<int>(std::lround(param.height / param.scale)));

  // The way the picture reaches the screen is the one this display calls for. A server apart
  // from the program reads its memory only when handed a descriptor; under an id it would read
  // a stranger's, which the program must notice and leave alone.
  const bool apartById = param.memory == ServerMemory::ApartFromClients && param.handover != Handover::AsOffered;
  const bool sharing = session.SharedMemory() && param.scale == 1.0 && !apartById && !withoutPixmaps;
  EXPECT_EQ(ReadFile(options.stdoutPath), std::string("presenter ") + (sharing ? "shared-memory" : "qt") + "\n");
  // Qt's painting, for its part, shares its memory with a server that reads it, and with no
  // other.
  if (withoutPixmaps) {
    EXPECT_EQ(MapsSharedSegment(program.Pid()), session.SharedMemory() && !apartById)
        << "Qt's painting " << (MapsSharedSegment(program.Pid()) ? "holds a" : "holds no") << " shared segment";
  }

  XClient x(session.Display());
  Differences d;
  EXPECT_TRUE(WaitUntil(5s, [&] {
    d = Compare(x.Capture(), canvas, param.scale);
    return d.count == 0;
  })) << d.count << " screen pixels differ from the canvas:" << d.examples;
  EXPECT_GT(d.nonBlack, 1000) << "the canvas is nearly black, so the comparison proves little";

  // Another window over the spray's middle and one edge, then gone.
  const Rect cover{param.width / 4, param.height / 3, param.width / 2, param.height * 2 / 3};
  XClient other(session.Display());
  const WindowId coverWindow = other.MapCover(cover, kWhite);
  ASSERT_TRUE(WaitUntil(3s, [&] {
    const Screenshot shot = x.Capture(cover);
    return std::all_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p == kWhite; });
  })) << "the cover did not show";
  other.DestroyWindow(coverWindow);
  EXPECT_TRUE(WaitUntil(3s, [&] {
    d = Compare(x.Capture(), canvas, param.scale);
    return d.count == 0;
  })) << d.count << " screen pixels differ from the canvas once uncovered:" << d.examples;
  EXPECT_TRUE(program.Running());
}

const ReadBackCase kReadBackCases[] = {
    {"SharedMemoryAt1920x1080", 1920, 1080, 1.0, ServerMemory::Shared},
    {"SharedMemoryAt1023x767", 1023, 767, 1.0, ServerMemory::Shared},
    {"WithoutMitShmAt1920x1080", 1920, 1080, 1.0, ServerMemory::WithoutMitShm},
    {"SharedMemoryBySystemVIdAt1920x1080", 1920, 1080, 1.0, ServerMemory::Shared, Handover::SystemVIdOnly},
    // The server holds strangers' segments, all grey, under the ids the program's get: the
    // window must show the spray, never those bytes.
    {"ServerInAnotherIpcNamespaceAt1920x1080", 1920, 1080, 1.0, ServerMemory::ApartFromClients},
    {"ServerInAnotherIpcNamespaceBySystemVIdAt1920x1080", 1920, 1080, 1.0, ServerMemory::ApartFromClients,
     Handover::SystemVIdOnly},
    // Qt's painting shows the canvas, handing the server its memory by id: proven before it is
    // allowed to, though no pixmap can be made of it.
    {"SharedMemoryBySystemVIdWithoutSharedPixmapsAt1920x1080", 1920, 1080, 1.0, ServerMemory::Shared,
     Handover::SystemVIdOnlyWithoutPixmaps},
    {"ServerInAnotherIpcNamespaceBySystemVIdWithoutSharedPixmapsAt1920x1080", 1920, 1080, 1.0,
     ServerMemory::ApartFromClients, Handover::SystemVIdOnlyWithoutPixmaps},
    {"Scale2At1920x1080", 1920, 1080, 2.0, ServerMemory::Shared},
    {"Scale1_5At1920x1080", 1920, 1080, 1.5, ServerMemory::Shared},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadBack, testing::ValuesIn(kReadBackCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
