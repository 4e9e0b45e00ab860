// The fixture of the end-to-end suites: a private desktop with the program on it, the screen
// sizes every case runs at, and the helpers that look at what the screen shows.
#pragma once

#include "e2e/ChildProcess.h"
#include "e2e/Program.h"
#include "e2e/SprayEnvelope.h"
#include "e2e/XClient.h"
#include "e2e/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

namespace e2e {

inline const std::string kTitle = "ТРЕВАН!";
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr auto kStartTimeout = 30s; // a loaded machine may take its time to start Qt
// How long a program that was told to end, or lost its window or its server, may take to be
// gone. It takes some tens of milliseconds even on a loaded 2-core machine (the cases print how
// long); the bound only keeps a program that hangs from holding up the suite.
inline constexpr auto kEndTimeout = 15s;

struct ScreenSize {
  int width;
  int height;
};

inline std::string Name(const ScreenSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }
inline void PrintTo(const ScreenSize& size, std::ostream* os) { *os << Name(size); }

// Full HD, and an odd size on which the launch point falls between two pixels (X = 511.5).
inline constexpr ScreenSize kScreens[] = {{1920, 1080}, {1023, 767}};

template <class Condition>
bool WaitUntil(Clock::duration timeout, Condition&& condition, Clock::duration step = 20ms) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(step);
  }
}

// Whether `ended()` came true within kEndTimeout of `since`, when `what` happened; how long it
// took goes to stdout, or into the failure.
template <class Condition>
::testing::AssertionResult EndedAfter(const std::string& what, Clock::time_point since, Condition&& ended) {
  const bool done = WaitUntil(kEndTimeout - (Clock::now() - since), ended, 2ms);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
  if (!done) {
    return ::testing::AssertionFailure() << "the program still ran " << took << " ms after " << what;
  }
  std::cout << "the program ended " << took << " ms after " << what << "\n";
  return ::testing::AssertionSuccess() << "the program ended " << took << " ms after " << what;
}

// The same for a program the test started, whose status Process().Status() then holds.
inline ::testing::AssertionResult EndedAfter(const std::string& what, Clock::time_point since, ChildProcess& process) {
  return EndedAfter(what, since, [&] { return !process.Running(); });
}

long NonBlack(const Screenshot& shot);

// Whether two shots of the same screen differ anywhere outside `ignore`.
bool DiffersOutside(const Screenshot& a, const Screenshot& b, const Rect& ignore);

// A private desktop with the program on it; torn down in order, pass or fail.
class Desktop {
public:
  explicit Desktop(ScreenSize size, WindowManager manager = WindowManager::Openbox,
                   const std::vector<Monitor>& monitors = {})
      : size_(size), manager_(manager), envelope_(size.width, size.height) {
    session_ = std::make_unique<XSession>(size.width, size.height, ServerMemory::Shared, manager, monitors);
    x_ = std::make_unique<XClient>(session_->Display());
  }

  ~Desktop() {
    if (testing::Test::HasFailure()) {
      ReportFailure();
    }
    program_.reset();
    x_.reset();
    session_.reset();
  }

  XClient& X() { return *x_; }
  XSession& Session() { return *session_; }
  Program& TheProgram() { return *program_; }
  ChildProcess& Process() { return program_->Process(); }
  WindowId MainWindow() const { return main_; }
  const SprayEnvelope& Envelope() const { return envelope_; }
  ScreenSize Size() const { return size_; }
  Rect Screen() const { return {0, 0, size_.width, size_.height}; }

  // Starts the program and waits for its window to be shown.
  ::testing::AssertionResult Launch() {
    program_ = std::make_unique<Program>(session_->ClientEnvironment(), session_->Dir().Path());
    const long pid = Process().Pid();
    if (!WaitUntil(kStartTimeout, [&] { return !x_->VisibleWindowsOf(pid).empty() || !Process().Running(); })) {
      return ::testing::AssertionFailure() << "no window of the program appeared within " << kStartTimeout.count() << " s";
    }
    if (!Process().Running()) {
      return ::testing::AssertionFailure() << "the program ended at start: " << Process().Status()->Describe() << "\n"
                                           << program_->Stderr();
    }
    main_ = x_->VisibleWindowsOf(pid).front();
    return ::testing::AssertionSuccess();
  }

  // Screenshot and the most ticks the program can have run by the time it was taken.
  std::pair<Screenshot, long> Shot() {
    Screenshot shot = x_->Capture();
    const long ticks = program_->TicksSoFar();
    lastShot_ = shot;
    return {std::move(shot), ticks};
  }

  // The program's other visible window: the message box.
  std::optional<WindowId> WaitForBox(Clock::duration timeout) {
    std::optional<WindowId> box;
    WaitUntil(timeout, [&] {
      for (const WindowId window : x_->VisibleWindowsOf(Process().Pid())) {
        if (window != main_) {
          box = window;
          return true;
        }
      }
      return false;
    });
    return box;
  }

  bool BoxGone(Clock::duration timeout) {
    return WaitUntil(timeout, [&] {
      const auto windows = x_->VisibleWindowsOf(Process().Pid());
      return windows.size() == 1 && windows.front() == main_;
    });
  }

  // Keys go where the keyboard focus is, as for a person at the keyboard.
  ::testing::AssertionResult TypeInto(WindowId window, const std::string& key) {
    if (!WaitUntil(5s, [&] { return x_->HasFocus(window); })) {
      return ::testing::AssertionFailure() << "the keyboard focus never came to window " << window << " (it is on "
                                           << x_->FocusedWindow() << ")";
    }
    x_->TapKey(key);
    return ::testing::AssertionSuccess();
  }

  // Drops this client's connection, before the server is taken away under the program.
  void Disconnect() {
    if (x_) {
      lastShot_ = x_->Capture();
    }
    x_.reset();
  }

private:
  // What a failed case saw, on stderr: how to run it again with the same spray, the desktop,
  // the program's windows as the window manager left them, a screenshot, and what the program,
  // the server and the window manager said.
  void ReportFailure();

  ScreenSize size_;
  WindowManager manager_;
  SprayEnvelope envelope_;
  std::unique_ptr<XSession> session_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<Program> program_;
  WindowId main_ = 0;
  Screenshot lastShot_;
};

// The box's frame, as the window manager placed it, when it sits centred on the screen, or on
// one area of it (a monitor).
::testing::AssertionResult CentredBox(XClient& x, WindowId box, ScreenSize screen, Rect& frame);
::testing::AssertionResult CentredBox(XClient& x, WindowId box, const Rect& area, Rect& frame);

// Shots about every 100 ms for a second; true when the screen outside `ignore` changed both in
// the first half and in the second half of it, so the animation ran the whole time.
::testing::AssertionResult KeepsChangingForASecond(Desktop& desktop, const Rect& ignore);

} // namespace e2e
