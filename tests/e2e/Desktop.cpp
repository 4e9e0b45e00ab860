/*
 * Judges screenshots of the desktop under test and reports its state when a test fails. The pixel
 * helpers compare whole pictures, and KeepsChangingForASecond uses one of them on successive shots
 * to tell a moving screen from a frozen one. CentredBox instead asks the X server for a window's
 * geometry until it fits or time runs out. Both checks return an AssertionResult whose message
 * says what was seen. ReportFailure gathers what the Desktop object holds at that moment, leaving
 * out the parts that were never started.
 */
#include "e2e/Desktop.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

long NonBlack(const Screenshot& shot) {
  return static_cast<long>(std::count_if(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p != kBlack; }));
}

// Walks the size of a and reads b at the same places, so b must be at least as large. Stops at the
// first difference outside ignore.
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

namespace {

// Joins with single spaces; an empty list gives "-", so that the report shows an absent property
// as such.
std::string Words(const std::vector<std::string>& atoms) {
  std::string text;
  for (const std::string& atom : atoms) {
    text += (text.empty() ? "" : " ") + atom;
  }
  return text.empty() ? "-" : text;
}

} // namespace

void Desktop::ReportFailure() {
  // GoogleTest gives null here when no test is running, so this must be called while one is.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const char* withoutMitShm = std::getenv("TREVAN_E2E_WITHOUT_MIT_SHM");
  const bool apart = withoutMitShm != nullptr && std::string(withoutMitShm) == "1";
  // The name must equal the one ctest knows, because the command printed below selects the test by
  // it.
  const std::string name = std::string(apart ? "without-mit-shm." : "") + test->test_suite_name() + "." + test->name();
  std::ostringstream out;
  out << "--- what " << name << " saw\n";
  if (program_) {
    out << "seed " << program_->Seed() << "; run it again with the same spray:\n  TREVAN_E2E_SEED=" << program_->Seed()
        << " ctest --test-dir build/test --output-on-failure -R '^" << name << "$'\n";
  }
  out << Name(size_) << " screen under " << Name(manager_);
  if (program_) {
    out << ", at most " << program_->TicksSoFar() << " ticks run";
    if (const auto status = Process().Status()) {
      out << ", the program " << status->Describe();
    }
  }
  out << "\n";
  if (x_) {
    if (program_) {
      for (const WindowId window : x_->VisibleWindowsOf(Process().Pid())) {
        // A window may vanish between being listed and being measured; an empty Rect then stands
        // in its place.
        out << "window " << window << (window == main_ ? " (main)" : "") << " at "
            << ToString(x_->Geometry(window).value_or(Rect{})) << ", _NET_WM_STATE "
            << Words(x_->AtomListProperty(window, "_NET_WM_STATE")) << "\n";
      }
    }
    out << "keyboard focus on window " << x_->FocusedWindow() << ", active window " << x_->ActiveWindow().value_or(0) << "\n";
    // A width of 0 means that no shot has been taken yet.
    if (lastShot_.width == 0) {
      lastShot_ = x_->Capture();
    }
  }
  if (lastShot_.width != 0) {
    std::string file = std::string(test->name()) + ".ppm";
    // The name of a parameterised test contains a slash, which in a path would point into a
    // directory.
    std::replace(file.begin(), file.end(), '/', '-');
    lastShot_.Save(file);
    out << "screenshot (the last one taken, or one taken now): " << std::filesystem::absolute(file).string() << "\n";
  }
  if (program_) {
    out << "--- program stderr:\n" << program_->Stderr();
  }
  out << session_->Logs();
  std::cerr << out.str();
}

::testing::AssertionResult CentredBox(XClient& x, WindowId box, ScreenSize screen, Rect& frame) {
  return CentredBox(x, box, Rect{0, 0, screen.width, screen.height}, frame);
}

::testing::AssertionResult CentredBox(XClient& x, WindowId box, const Rect& area, Rect& frame) {
  // The frame is measured anew on every try, so on failure the caller and the message get the last
  // position seen.
  const bool centred = WaitUntil(3s, [&] {
    const auto client = x.Geometry(box);
    if (!client) {
      return false;
    }
    const FrameExtents e = x.Extents(box);
    // Grows the client area by its decorations: a client at 100,120 of 300x200 with extents of 2
    // left, right and below and 20 on top gives a frame at 98,100 of 304x222.
    frame = {client->x - static_cast<int>(e.left), client->y - static_cast<int>(e.top),
             client->width + static_cast<int>(e.left + e.right), client->height + static_cast<int>(e.top + e.bottom)};
    // This is twice the distance between the centres, which avoids halving odd sizes. On an area
    // 800 wide starting at 0, a frame 304 wide is exact at x 248, passes at 250 with 4 and fails
    // at 251 with 6.
    return std::abs(2 * (frame.x - area.x) + frame.width - area.width) <= 4 &&
           std::abs(2 * (frame.y - area.y) + frame.height - area.height) <= 4;
  });
  if (!centred) {
    return ::testing::AssertionFailure() << "the box's frame " << ToString(frame) << " is not centred on "
                                         << ToString(area) << " within 2 px";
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
    // Each shot is compared with the one just before it, so a single change counts once and cannot
    // make a picture that then freezes look alive in both halves.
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
