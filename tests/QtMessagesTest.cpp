#include "platform/Application.h"

#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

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
  static TApplication* app = new TApplication;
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

TEST_F(QtMessagesDeathTest, AWarningRepeatedInARowIsPrintedOnce) {
  EXPECT_EXIT(
      {
        Start();
        for (int frame = 0; frame < 1000; ++frame) {
          qWarning("QPainter::begin: Paint device returned engine == 0, type: 1");
        }
        qWarning("another warning");
        qWarning("QPainter::begin: Paint device returned engine == 0, type: 1");
        qFatal("done");
      },
      ExitedWithCode(1),
      Eq(std::string("QPainter::begin: Paint device returned engine == 0, type: 1\n"
                     "another warning\n"
                     "QPainter::begin: Paint device returned engine == 0, type: 1\n"
                     "trevan: done\n")));
}

} // namespace
