// A tick allocates nothing: its state is the fixed table, and everything else lives on the
// stack. This binary replaces the global operator new and delete with counting ones
// (CountingAllocator.cpp), so any allocation a tick makes, however deep, shows.

#include "app/ProgramName.h"
#include "app/RuntimeRandom.h"
#include "app/Unit1.h"
#include "particles/AnimationTick.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "raster/PixelSurface.h"
#include "runtime/Random.h"
#include "reliability/CheckingCanvas.h"
#include "reliability/CountingAllocator.h"
#include "reliability/SurfaceCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTicks = 2000;

// Allocations made while `work` runs.
long AllocationsDuring(const std::function<void()>& work) {
  const long before = reliability::AllocationsSoFar();
  work();
  return reliability::AllocationsSoFar() - before;
}

TEST(CountingAllocator, SeesAnAllocation) {
  // Without this the tests below could pass with a counter that counts nothing. (A new
  // expression paired with its delete may be left out altogether by the compiler; a call of
  // the function itself may not.)
  EXPECT_EQ(AllocationsDuring([] { ::operator delete(::operator new(16)); }), 1);
}

enum class Fill { Empty, Full };
enum class Paint { CheckedCalls, PixelSurface };

struct LibraryCase {
  Fill fill;
  Paint paint;
};

void PrintTo(const LibraryCase& c, std::ostream* os) {
  *os << (c.fill == Fill::Empty ? "empty table" : "full table") << ", "
      << (c.paint == Paint::CheckedCalls ? "checked calls" : "pixel surface");
}

class TickAllocation : public testing::TestWithParam<LibraryCase> {};

TEST_P(TickAllocation, IsZero) {
  runtime::RandSeed(48);
  RuntimeRandom random;
  particles::ParticleTable table = particles::StartedTable(kWidth, kHeight);
  // Full: every slot active from the first tick, so the ticks counted launch all of them, then
  // fly, fade and relaunch them with pixels, boosts and ellipses.
  table.ParticleCount = GetParam().fill == Fill::Full ? particles::kMaxParticles : 0;
  raster::PixelSurface surface;
  surface.Resize(kWidth, kHeight);
  // A surface's pixels are made once, by the first draw or read (in the program, the presenter
  // taking the surface over as the form shows, before any tick): not a tick's allocation.
  surface.Bits();
  SurfaceCanvas painter(surface);
  CheckingCanvas canvas(DrawArea::For(kWidth, kHeight), GetParam().paint == Paint::PixelSurface ? &painter : nullptr);

  const long allocations = AllocationsDuring([&] {
    for (int i = 0; i < kTicks; ++i) {
      particles::AnimationTick(table, canvas, random);
    }
  });
  EXPECT_EQ(allocations, 0) << "over " << kTicks << " ticks";
  EXPECT_EQ(canvas.Faults(), 0) << canvas.FirstFault();
  EXPECT_GT(canvas.TakeShapes(), 0) << "the ticks painted nothing, so they proved little";
}

INSTANTIATE_TEST_SUITE_P(Cases, TickAllocation,
                         testing::Values(LibraryCase{Fill::Empty, Paint::CheckedCalls},
                                         LibraryCase{Fill::Empty, Paint::PixelSurface},
                                         LibraryCase{Fill::Full, Paint::CheckedCalls},
                                         LibraryCase{Fill::Full, Paint::PixelSurface}),
                         [](const auto& p) {
                           return std::string(p.param.fill == Fill::Empty ? "EmptyTable" : "FullTable") +
                                  (p.param.paint == Paint::CheckedCalls ? "_CheckedCalls" : "_PixelSurface");
                         });

// The program's own handler, as its timer calls it: the form's canvas and the process's
// generator, on the offscreen platform.
class FormTimer : public testing::TestWithParam<Fill> {
protected:
  static void SetUpTestSuite() {
    app_ = new platform::TApplication(kProgramName);
    platform::Application->Initialize();
    platform::Application->CreateForm(frm);
    // The form is never shown here, which is what would make its canvas's pixels (in memory
    // of the presenter's) before the first tick; the first tick would make them on the heap.
    frm->Canvas().Surface().Bits();
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static platform::TApplication* app_;
};

platform::TApplication* FormTimer::app_ = nullptr;

TEST_P(FormTimer, TickAllocatesNothing) {
  particles::ParkAllSlots(Table);
  Table.ParticleCount = GetParam() == Fill::Full ? particles::kMaxParticles : 0;
  const long allocations = AllocationsDuring([] {
    for (int i = 0; i < kTicks; ++i) {
      frm->Timer1Timer(frm);
    }
  });
  EXPECT_EQ(allocations, 0) << "over " << kTicks << " ticks of Timer1Timer";
}

INSTANTIATE_TEST_SUITE_P(Cases, FormTimer, testing::Values(Fill::Empty, Fill::Full),
                         [](const auto& p) { return std::string(p.param == Fill::Empty ? "EmptyTable" : "FullTable"); });

} // namespace
