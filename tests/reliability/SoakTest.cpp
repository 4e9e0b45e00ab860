// Days of animation in seconds: the real generator, a 1920 x 1080 canvas that checks every call,
// and the invariants of the table after every tick.

#include "app/RuntimeRandom.h"
#include "particles/AnimationTick.h"
#include "runtime/Random.h"
#include "reliability/CheckingCanvas.h"
#include "reliability/TableWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// A million ticks is five and a half hours at 50 per second, with the table full for all but
// the first quarter of an hour. TREVAN_SOAK_TICKS asks for a longer run.
constexpr long kDefaultTicks = 1'000'000;
constexpr std::uint64_t kDefaultSeed = 20040047;

long FromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

TEST(Soak, MillionsOfTicksOnFullHdKeepEveryInvariantAndAllocateNothing) {
  const long ticks = FromEnvironment("TREVAN_SOAK_TICKS", kDefaultTicks);
  const auto seed = static_cast<std::uint64_t>(FromEnvironment("TREVAN_SOAK_SEED", kDefaultSeed));
  runtime::RandSeed(seed);
  RuntimeRandom random;

  particles::ParticleTable table = particles::StartedTable(1920, 1080);
  CheckingCanvas canvas(DrawArea::For(table.ScreenWidth, table.ScreenHeight));
  TableWatch watch(table);

  // Read the process size once first: reading it sets up the stream machinery, for good.
  const long residentBefore = ResidentBytes();
  const std::size_t heapBefore = HeapInUse();
  // A little slack for pages of code and stack first touched late; a leak of even a few bytes a
  // tick would be megabytes by the end.
  constexpr long kResidentSlack = 512 * 1024;
  long fullAt = -1;
  const auto start = std::chrono::steady_clock::now();
  for (long tick = 1; tick <= ticks; ++tick) {
    particles::AnimationTick(table, canvas, random);
    if (canvas.Faults() != 0) {
      FAIL() << "tick " << tick << " (seed " << seed << "): " << canvas.FirstFault();
    }
    if (const std::string fault = watch.Check(table, canvas.TakeShapes()); !fault.empty()) {
      FAIL() << "tick " << tick << " (seed " << seed << "): " << fault;
    }
    if (fullAt < 0 && table.ParticleCount == particles::kMaxParticles) {
      fullAt = tick;
    }
    if (tick % 65536 == 0 || tick == ticks) {
      ASSERT_EQ(HeapInUse(), heapBefore) << "the heap grew by tick " << tick;
      ASSERT_LE(ResidentBytes(), residentBefore + kResidentSlack) << "the process grew by tick " << tick;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(table.ParticleCount, particles::kMaxParticles) << "the table never filled";
  std::cout << ticks << " ticks (seed " << seed << ") in " << seconds << " s, " << static_cast<long>(ticks / seconds)
            << " ticks/s; table full from tick " << fullAt << "\n";
}

} // namespace
