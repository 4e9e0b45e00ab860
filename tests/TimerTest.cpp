// The form's timer: ticks through the message loop, in a modal box's own loop too, none once
// disabled, and after a stall one late tick rather than a burst making up for the missed ones;
// its period kept by the kernel, in a timerfd. How evenly the ticks come is measured by the
// benchmark, not asserted here.

#include "platform/Timer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Ticks come in far less than this even on a loaded machine under the sanitizers.
constexpr auto kPatience = 10s;

class Timer : public testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "timer_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
      static QCoreApplication application(argc, argv);
    }
  }

  // Runs the loop until `done` or kPatience has passed; whether `done` came.
  template <class Done>
  static bool RunUntil(Done&& done) {
    const auto deadline = Clock::now() + kPatience;
    while (!done() && Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
  }

  platform::TTimer timer_{nullptr};
};

// The it_value and it_interval lines of each timerfd the process holds, from /proc/self/fdinfo.
struct TimerFd {
  std::string value;
  std::string interval;
};
std::vector<TimerFd> TimerFds() {
  std::vector<TimerFd> found;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) {
    return found;
  }
  while (const dirent* entry = readdir(fds)) {
    const std::string name = entry->d_name;
    char target[64] = {};
    if (readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1) <= 0 ||
        std::string(target) != "anon_inode:[timerfd]") {
      continue;
    }
    TimerFd timer;
    std::ifstream info("/proc/self/fdinfo/" + name);
    for (std::string line; std::getline(info, line);) {
      if (line.starts_with("it_value:")) {
        timer.value = line;
      } else if (line.starts_with("it_interval:")) {
        timer.interval = line;
      }
    }
    found.push_back(timer);
  }
  closedir(fds);
  return found;
}

TEST_F(Timer, ItsPeriodIsKeptByTheKernelInATimerfdThatStopsWhenDisabled) {
  timer_.SetInterval(20);
  std::vector<TimerFd> timers = TimerFds();
  ASSERT_EQ(timers.size(), 1U) << "the timer keeps no timerfd of its own: a Qt timer keeps the period";
  EXPECT_EQ(timers[0].interval, "it_interval: (0, 20000000)");
  EXPECT_NE(timers[0].value, "it_value: (0, 0)") << "armed while enabled";

  timer_.SetInterval(1500);
  timers = TimerFds();
  ASSERT_EQ(timers.size(), 1U);
  EXPECT_EQ(timers[0].interval, "it_interval: (1, 500000000)");

  timer_.SetEnabled(false);
  timers = TimerFds();
  ASSERT_EQ(timers.size(), 1U);
  EXPECT_EQ(timers[0].value, "it_value: (0, 0)") << "disarmed once disabled";
}

TEST_F(Timer, TicksThroughTheLoopUntilDisabled) {
  timer_.SetInterval(20);
  int ticks = 0;
  timer_.OnTimer = [&](platform::TObject* sender) {
    EXPECT_EQ(sender, &timer_);
    if (++ticks == 3) {
      timer_.SetEnabled(false);
    }
  };
  ASSERT_TRUE(RunUntil([&] { return ticks >= 3; }));
  // A deadline passed after the last tick must not bring another.
  std::this_thread::sleep_for(50ms);
  const auto quiet = Clock::now() + 150ms;
  while (Clock::now() < quiet) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer_.Enabled());

  timer_.SetEnabled(true);
  EXPECT_TRUE(RunUntil([&] { return ticks >= 4; })) << "enabled again, it ticks again";
}

TEST_F(Timer, TicksInsideANestedLoopAsWhileABoxIsOpen) {
  timer_.SetInterval(20);
  int outer = 0;
  int inner = 0;
  QEventLoop box;
  timer_.OnTimer = [&](platform::TObject*) {
    if (box.isRunning()) {
      if (++inner == 3) {
        box.quit();
      }
      return;
    }
    ++outer;
    // The box's own loop runs inside the handler of the tick that opened it.
    QTimer::singleShot(kPatience, &box, &QEventLoop::quit);
    box.exec();
  };
  ASSERT_TRUE(RunUntil([&] { return outer >= 1; }));
  EXPECT_EQ(inner, 3);
}

TEST_F(Timer, AStalledLoopGetsOneLateTickNotABurst) {
  timer_.SetInterval(20);
  int ticks = 0;
  timer_.OnTimer = [&](platform::TObject*) {
    // Five periods missed in the handler of the first tick.
    if (++ticks == 1) {
      std::this_thread::sleep_for(100ms);
    }
  };
  ASSERT_TRUE(RunUntil([&] { return ticks >= 1; }));
  // What the loop has waiting now: the missed deadlines, which make one tick.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  EXPECT_LE(ticks, 2);
}

} // namespace
