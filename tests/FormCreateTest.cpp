#include "app/Unit1.h"
#include "app/ProgramName.h"
#include "app/Title.h"
#include "platform/Application.h"
#include "platform/qt/FormWindow.h"
#include "platform/Canvas.h"
#include "present/Presenter.h"
#include "present/QtPresenter.h"
#include "platform/Screen.h"
#include "particles/AnimationTick.h"
#include "runtime/Trunc.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform;
using namespace raster;

namespace {

std::string Text(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" + std::to_string(r.y());
}

// One application and one main form for the whole binary, as in the program.
class FormCreate : public testing::Test {
protected:
  static void SetUpTestSuite() {
    app_ = new TApplication(kProgramName);
    Application->Initialize();
    Application->SetTitle(kTitle);
    // On several screens the primary one must be the one the test was registered with, or the
    // checks of where the form goes would prove nothing.
    if (const char* primary = std::getenv("TREVAN_TEST_PRIMARY_SCREEN")) {
      ASSERT_EQ(Text(QGuiApplication::primaryScreen()->geometry()), primary)
          << "the platform's primary screen is not the one these tests were given";
    }
    // Leave traces of an earlier run in the table: creation must reset them.
    Table.ParticleCount = 77;
    Table.Particles[3].X = 55.0F;
    Application->CreateForm(frm);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static TApplication* app_;
};

TApplication* FormCreate::app_ = nullptr;

TEST_F(FormCreate, SizesTheWindowToTheScreenAndResetsTheTable) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(frm->Left(), 0);
  EXPECT_EQ(frm->Top(), 0);
  EXPECT_EQ(Text(frm->Handle()->geometry()), Text(screen)) << "left 0, top 0 is the primary screen's top-left corner";
  EXPECT_EQ(frm->Width(), screen.width());
  EXPECT_EQ(frm->Height(), screen.height());
  EXPECT_EQ(Table.ScreenWidth, screen.width());
  EXPECT_EQ(Table.ScreenHeight, screen.height());
  EXPECT_EQ(Table.ParticleCount, 0);
  for (const particles::TParticle& p : Table.Particles) {
    ASSERT_EQ(p.X, -1.0F);
  }
  const raster::PixelSurface& surface = frm->Canvas().Surface();
  EXPECT_EQ(QSize(surface.Width(), surface.Height()), screen.size()) << "the canvas covers the window";
}

TEST_F(FormCreate, HidesThePointerOverTheFormOnly) {
  EXPECT_EQ(frm->Cursor(), crNone);
  EXPECT_EQ(frm->Handle()->cursor().shape(), Qt::BlankCursor);
  // Qt returns null while no override cursor is set, so the pointer is hidden by the form's widget
  // alone.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "not an application-wide override";
}

TEST_F(FormCreate, AppliesTheDescription) {
  EXPECT_EQ(frm->Name(), "frm");
  EXPECT_EQ(frm->Caption(), "frm");
  EXPECT_EQ(frm->BorderStyle(), bsNone);
  EXPECT_EQ(frm->WindowState(), wsMaximized);
  EXPECT_EQ(frm->Color(), clBlack);
  EXPECT_EQ(frm->Canvas().Pen.Color, clBlack);
  EXPECT_EQ(Application->MainForm(), frm);
  // An ASSERT, since the lines below dereference the pointer.
  ASSERT_NE(frm->Timer1, nullptr);
  EXPECT_EQ(frm->Timer1->Name(), "Timer1");
  EXPECT_EQ(frm->Timer1->Interval(), 20U);
  EXPECT_TRUE(frm->Timer1->Enabled());
  EXPECT_TRUE(frm->Handle()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(FormCreate, ShowsFullScreenUnderTheApplicationTitleAndTicksPaintTheCanvas) {
  frm->Show();
  EXPECT_TRUE(frm->Handle()->isFullScreen());
  EXPECT_EQ(Text(frm->Handle()->geometry()), Text(QGuiApplication::primaryScreen()->geometry()))
      << "full screen on the primary screen";
  EXPECT_EQ(frm->Handle()->windowTitle().toStdString(), "ТРЕВАН!");
  // Run ticks by hand until a particle has been painted, then check the push to the screen.
  for (int tick = 0; tick < 5000 && Table.ParticleCount < 3; ++tick) {
    frm->Timer1Timer(frm->Timer1);
  }
  ASSERT_GE(Table.ParticleCount, 3);
  for (int tick = 0; tick < 3; ++tick) {
    frm->Timer1Timer(frm->Timer1);
  }
  ASSERT_NE(frm->GetPresenter(), nullptr) << "a shown form has a presenter";
  EXPECT_NE(dynamic_cast<const platform::QtPresenter*>(frm->GetPresenter()), nullptr)
      << "the off-screen platform is shown through Qt's own painting";
  const std::uint64_t requests = frm->GetPresenter()->Presents();
  frm->Timer1Timer(frm->Timer1);
  frm->Present();
  EXPECT_EQ(frm->GetPresenter()->Presents(), requests + 1) << "one update request per tick";
  // So few particles are single pixels, and each erases its last pixel before it draws the next:
  // every lit pixel is where a particle is now, in its colour, at most one a particle. Only one
  // that left past the left or the top edge leaves its last pixel behind, in column 0 or row 0.
  const int count = Table.ParticleCount;
  for (int i = 0; i < count; ++i) {
    ASSERT_LT(Table.Particles[static_cast<std::size_t>(i)].Size, particles::rules::kLargeMinSize);
  }
  const auto particleThere = [count](int x, int y, TColor color) {
    for (int i = 0; i < count; ++i) {
      const particles::TParticle& p = Table.Particles[static_cast<std::size_t>(i)];
      if (runtime::Trunc(double{p.X}) == x && runtime::Trunc(double{p.Y}) == y && p.Color == color) {
        return true;
      }
    }
    return false;
  };
  int lit = 0;
  const raster::PixelSurface& surface = frm->Canvas().Surface();
  for (int y = 1; y < surface.Height(); ++y) {
    for (int x = 1; x < surface.Width(); ++x) {
      if (const TColor color = surface.Pixel(x, y); color != clBlack) {
        ++lit;
        EXPECT_TRUE(particleThere(x, y, color)) << "a pixel lit at " << x << "," << y << " with no particle of its colour";
      }
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_LE(lit, count);
}

} // namespace
