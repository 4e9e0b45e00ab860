#include "platform/Application.h"
#include "platform/qt/QtMessages.h"

#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Application;
using platform::TApplication;
using testing::Eq;
using testing::ExitedWithCode;

namespace {

// Each case runs in a process of its own, started afresh, so the Qt it brings up and ends is
// its own. The application is up on Qt's offscreen platform, past its start-up.
class QtMessagesDeathTest : public testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void Start() {
  static TApplication* app = new TApplication("trevan");
  (void)app;
  Application->Initialize();
}

TEST_F(QtMessagesDeathTest, AFatalErrorFromQtAfterStartIsOurOneLineAndStatus1) {
  EXPECT_EXIT(
      {
        Start();
        qFatal("Cannot create window: no screens available\nand a second line of detail");
      },
      ExitedWithCode(1), Eq(std::string("trevan: Cannot create window: no screens available\n")));
}

// What an unusable paint device printed on every frame, 245 lines a second.
TEST_F(QtMessagesDeathTest, WarningsRepeatedEveryFrameArePrintedOnceEach) {
  EXPECT_EXIT(
      {
        Start();
        for (int frame = 0; frame < 1000; ++frame) {
          qWarning("QWidget::paintEngine: Should no longer be called");
          qWarning("QPainter::begin: Paint device returned engine == 0, type: 1");
          qWarning("QPainter::setCompositionMode: Painter not active");
        }
        qFatal("done");
      },
      ExitedWithCode(1),
      Eq(std::string("QWidget::paintEngine: Should no longer be called\n"
                     "QPainter::begin: Paint device returned engine == 0, type: 1\n"
                     "QPainter::setCompositionMode: Painter not active\n"
                     "trevan: done\n")));
}

TEST_F(QtMessagesDeathTest, NoMoreThanAHundredDifferentWarningsArePrinted) {
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    expected += "warning " + std::to_string(i) + "\n";
  }
  EXPECT_EXIT(
      {
        Start();
        for (int i = 0; i < 10000; ++i) {
          qWarning("warning %d", i);
        }
        qFatal("done");
      },
      ExitedWithCode(1), Eq(expected + "trevan: done\n"));
}

// While Qt connects, our lines go to a copy of stderr; a thread of Qt's that read the copy's
// number just before stderr was given back may still write to it afterwards. That write must
// reach the user's stderr, not a file opened since under the same number.
TEST_F(QtMessagesDeathTest, ALateWriteToTheHeldBackCopyStillReachesStderr) {
  EXPECT_EXIT(
      {
        // The copy takes the lowest free descriptor.
        const int copy = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(copy);
        platform::QtMessages messages("trevan", [] { return std::string("trevan: no start"); });
        messages.Starting();
        messages.Started();
        const int opened = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        struct stat held {};
        struct stat err {};
        if (opened == copy || ::fstat(copy, &held) != 0 || ::fstat(2, &err) != 0 ||
            held.st_ino != err.st_ino || held.st_dev != err.st_dev) {
          std::_Exit(3);
        }
        const char line[] = "written late\n";
        (void)!::write(copy, line, sizeof line - 1);
        std::_Exit(0);
      },
      ExitedWithCode(0), Eq(std::string("written late\n")));
}

} // namespace
