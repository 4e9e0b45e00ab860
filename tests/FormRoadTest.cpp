// The form's way to the screen and the failures on it, under the offscreen platform: one present
// for a turn of the loop in which the canvas changed and none for a turn without, an exception
// a handler lets out ending the loop and reaching the caller of Run (a message box's loop
// included), and a form asked for before the application is initialised refused in words.

#include "app/ProgramName.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/qt/FormWindow.h"
#include "platform/MessageBox.h"
#include "present/Presenter.h"
#include "platform/Timer.h"
#include "support/OpenBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace platform;

namespace {

// What Run threw, or "" when it returned.
std::string RunFailure() {
  try {
    Application->Run();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The program's form, created and shown afresh for each case, its timer stopped unless a case
// starts it.
class Road : public testing::Test {
protected:
  void SetUp() override {
    app_ = std::make_unique<TApplication>(kProgramName);
    Application->Initialize();
    Application->SetTitle(kTitle);
    Application->CreateForm(frm);
    frm->Timer1->SetEnabled(false);
    Table.ParticleCount = particles::kMaxParticles;
  }
  void TearDown() override {
    app_.reset();
    frm = nullptr;
  }

  // Lets the loop run until nothing is left for it: each request posted so far is delivered.
  static void Settle() {
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents();
    }
  }

  std::unique_ptr<TApplication> app_;
};

TEST_F(Road, ATurnInWhichTheCanvasChangedPresentsOnceAndATurnWithoutPresentsNothing) {
  frm->Show();
  Settle();
  ASSERT_NE(frm->GetPresenter(), nullptr);
  const std::uint64_t before = frm->GetPresenter()->Presents();
  const std::uint64_t postedBefore = frm->Handle()->PresentsPosted();

  frm->Timer1Timer(frm->Timer1);
  frm->Timer1Timer(frm->Timer1);
  frm->Canvas().Pixels[5][5] = 0x00FFFFFF;
  EXPECT_EQ(frm->GetPresenter()->Presents(), before) << "drawing alone puts nothing on the screen";
  EXPECT_EQ(frm->Handle()->PresentsPosted(), postedBefore + 1)
      << "every change of the turn after the first rides along with its request";
  Settle();
  EXPECT_EQ(frm->GetPresenter()->Presents(), before + 1) << "two ticks and a pixel in one turn, one push";
  frm->Canvas().Pixels[6][6] = 0x00FFFFFF;
  frm->Canvas().Pixels[7][7] = 0x00FFFFFF;
  EXPECT_EQ(frm->Handle()->PresentsPosted(), postedBefore + 2) << "a present done, the next change asks again";
  Settle();
  EXPECT_EQ(frm->GetPresenter()->Presents(), before + 2);

  Settle();
  EXPECT_EQ(frm->GetPresenter()->Presents(), before + 2) << "turns without drawing push nothing";

  frm->SetWidth(frm->Width() / 2);
  Settle();
  EXPECT_EQ(frm->GetPresenter()->Presents(), before + 3) << "a resize reaches the screen the same way";
}

TEST_F(Road, AnExceptionFromAKeyHandlerEndsRunWithIt) {
  frm->OnKeyDown = [](TObject*, runtime::WORD&, TShiftState) { throw std::runtime_error("the key handler failed"); };
  QTimer::singleShot(0, [] { QTest::keyClick(frm->Handle(), Qt::Key_A); });
  EXPECT_EQ(RunFailure(), "the key handler failed");
}

TEST_F(Road, AnExceptionFromATimerHandlerWhileABoxIsOpenEndsTheBoxAndRunWithIt) {
  bool boxWasOpen = false;
  frm->Timer1->OnTimer = [&](TObject*) {
    if (OpenBox() != nullptr) {
      boxWasOpen = true;
      throw std::runtime_error("the tick failed behind the box");
    }
  };
  frm->Timer1->SetEnabled(true);
  // Enter opens the credit box; its own loop runs the ticks until one fails.
  QTimer::singleShot(0, [] { QTest::keyClick(frm->Handle(), Qt::Key_Return); });
  EXPECT_EQ(RunFailure(), "the tick failed behind the box");
  EXPECT_TRUE(boxWasOpen);
  EXPECT_EQ(OpenBox(), nullptr) << "the box was left open";
}

TEST_F(Road, OnlyTheFirstOfTwoFailuresInATurnIsReported) {
  frm->OnKeyDown = [](TObject*, runtime::WORD& key, TShiftState) {
    throw std::runtime_error(key == 'A' ? "first" : "second");
  };
  QTimer::singleShot(0, [] {
    QTest::keyClick(frm->Handle(), Qt::Key_A);
    QTest::keyClick(frm->Handle(), Qt::Key_B);
  });
  EXPECT_EQ(RunFailure(), "first");
}

TEST(FormBeforeInitialize, IsRefusedWithAnExceptionThatSaysSo) {
  TApplication application(kProgramName);
  std::string what;
  try {
    Application->CreateForm(frm);
  } catch (const std::logic_error& error) {
    what = error.what();
  }
  EXPECT_EQ(what, "form TFRM created before Application->Initialize()");
  EXPECT_EQ(Application->MainForm(), nullptr);
}

} // namespace
