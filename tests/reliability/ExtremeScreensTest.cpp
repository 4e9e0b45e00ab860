// Screens far from the usual: a single pixel, one column, a few pixels, and 8K. On the small
// ones the launch point itself is off the screen and nearly every mark is clipped; on the large
// one particles fly for thousands of ticks. The program's own PixelSurface is the canvas, so its
// clipping and dirty tiles are exercised too.

#include "app/RuntimeRandom.h"
#include "particles/AnimationTick.h"
#include "raster/PixelSurface.h"
#include "runtime/Random.h"
#include "reliability/CheckingCanvas.h"
#include "reliability/SurfaceCanvas.h"
#include "reliability/TableWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr long kTicks = 100'000;

struct Screen {
  int width;
  int height;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class ExtremeScreen : public testing::TestWithParam<Screen> {};

TEST_P(ExtremeScreen, RunsAHundredThousandTicksWithoutFault) {
  const Screen screen = GetParam();
  runtime::RandSeed(7680U * 4320U + static_cast<unsigned>(screen.width * 31 + screen.height));
  RuntimeRandom random;
  particles::ParticleTable table = particles::StartedTable(screen.width, screen.height);

  raster::PixelSurface surface;
  surface.Resize(screen.width, screen.height);
  SurfaceCanvas painter(surface);
  CheckingCanvas canvas(DrawArea::For(screen.width, screen.height), &painter);
  TableWatch watch(table);

  for (long tick = 1; tick <= kTicks; ++tick) {
    particles::AnimationTick(table, canvas, random);
    if (canvas.Faults() != 0) {
      FAIL() << "tick " << tick << ": " << canvas.FirstFault();
    }
    if (const std::string fault = watch.Check(table, canvas.TakeShapes()); !fault.empty()) {
      FAIL() << "tick " << tick << ": " << fault;
    }
    // As the form does once per pass of the message loop: what changed goes to the screen in
    // runs of tiles, every one of them on the surface.
    bool runsInside = true;
    surface.Dirty().Drain([&](int x, int y, int w, int h) {
      runsInside = runsInside && x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= screen.width && y + h <= screen.height;
    });
    if (!runsInside) {
      FAIL() << "tick " << tick << ": a dirty run reaches off the " << screen.width << "x" << screen.height << " surface";
    }
  }
  EXPECT_EQ(table.ParticleCount, particles::kMaxParticles);
  ASSERT_EQ(surface.Width(), screen.width);
  ASSERT_EQ(surface.Height(), screen.height);
  // Only black and particle colours were ever painted: never white, never a stray alpha.
  long foreign = 0;
  const std::uint32_t* bits = surface.Bits();
  for (long i = 0; i < static_cast<long>(screen.width) * screen.height; ++i) {
    foreign += (bits[i] >> 24U) != 0xFFU || (bits[i] & 0xFFFFFFU) == 0xFFFFFFU ? 1 : 0;
  }
  EXPECT_EQ(foreign, 0) << "pixels hold values no tick paints";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExtremeScreen,
                         testing::Values(Screen{1, 1}, Screen{1, 9}, Screen{3, 3}, Screen{7680, 4320}),
                         [](const auto& p) { return std::to_string(p.param.width) + "x" + std::to_string(p.param.height); });

} // namespace
