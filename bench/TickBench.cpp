// Micro-benchmarks of the animation tick at the full table on a 1920 x 1080 canvas, of the push
// of one tick's changes to the screen, and of a straightforward port of both, run side by side
// so that the ratios come from the same run on the same machine.
//
//   trevan_tick_bench [--summary=FILE] [Google Benchmark flags]
//
// --summary writes a Markdown table of the medians and the ratios to FILE.

#include "app/FormCanvas.h"
#include "app/RuntimeRandom.h"
#include "bench/AllocationCounter.h"
#include "bench/BaselineCanvas.h"
#include "bench/FloorTick.h"
#include "bench/PictureWindow.h"
#include "particles/AnimationTick.h"
#include "particles/ParticleTable.h"
#include "platform/Canvas.h"
#include "platform/Form.h"
#include "raster/DirtyTiles.h"
#include "present/QtPresenter.h"
#include "runtime/Random.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kScreenWidth = 1920;  // px
constexpr int kScreenHeight = 1080; // px
// A slot lives some 600 to 750 ticks between launches, so after 5000 ticks at the full table
// every slot has been relaunched several times: the mix of sizes, speeds and fades a long run
// settles into.
constexpr int kSettleTicks = 5000;
constexpr std::uint64_t kSeed = 2004;
// Consecutive ticks whose changed areas the push benchmarks replay in turn.
constexpr int kSnapshots = 64;

// The draws alone decide the table's state: what is painted never feeds back into it.
class NoCanvas final : public particles::TickCanvas {
public:
  void SetPixel(int, int, particles::PackedColor) override {}
  void SetFillColor(particles::PackedColor) override {}
  void Ellipse(int, int, int, int) override {}
};

particles::ParticleTable SettledTable() {
  particles::ParticleTable table = particles::StartedTable(kScreenWidth, kScreenHeight);
  table.ParticleCount = particles::kMaxParticles;
  runtime::RandSeed(kSeed);
  NoCanvas canvas;
  RuntimeRandom random;
  for (int tick = 0; tick < kSettleTicks; ++tick) {
    particles::AnimationTick(table, canvas, random);
  }
  return table;
}

// The program's way on Qt's painting: the form's canvas over a persistent surface with a map of
// changed tiles, shown by the presenter every platform has.
// The program's screen on a form's canvas: black all over. A form's canvas starts at the form's
// own size in the form's colour, which a resize alone would keep in the corner.
void MakeBlackScreen(platform::TCanvas& canvas) {
  canvas.Resize(0, 0, raster::clBlack);
  canvas.Resize(kScreenWidth, kScreenHeight, raster::clBlack);
}

struct CanvasScene {
  explicit CanvasScene(bool shown) {
    MakeBlackScreen(canvas);
    presenter.Adopt(canvas.Surface());
    window.SetPicture(&presenter.Image(canvas.Surface()));
    window.resize(kScreenWidth, kScreenHeight);
    if (shown) {
      window.show();
      Settle();
    }
  }
  void Push() { presenter.Present(canvas.Surface()); }
  // Lets the window system catch up, so one benchmark's leftovers are not charged to the next.
  void Settle() {
    Push();
    QCoreApplication::processEvents();
  }

  // The canvas of a form that is never shown, so that drawing costs what it costs the program;
  // this scene pushes its changes itself.
  platform::TForm form{nullptr, "BENCH"};
  platform::TCanvas& canvas = form.Canvas();
  bench::PictureWindow window;
  platform::QtPresenter presenter{window};
};

// The straightforward port's way: a plain image, drawn on call by call.
struct BaselineScene {
  BaselineScene() {
    picture.fill(Qt::black);
    window.SetPicture(&picture);
    window.resize(kScreenWidth, kScreenHeight);
    window.show();
    QCoreApplication::processEvents();
  }

  QImage picture{kScreenWidth, kScreenHeight, QImage::Format_RGB32};
  bench::PictureWindow window;
};

struct World {
  particles::ParticleTable settled = SettledTable();
  // The floor's own picture: a plain buffer, no surface around it.
  std::vector<std::uint32_t> floorPixels = std::vector<std::uint32_t>(
      static_cast<std::size_t>(kScreenWidth) * kScreenHeight, raster::ToRgb32(raster::clBlack));
  bool floorEquivalent = false;
  CanvasScene shown{true};
  CanvasScene hidden{false};
  BaselineScene baseline;
  // What consecutive ticks at the full table changed, as the dirty map holds it before a push.
  std::vector<raster::DirtyTiles> changes;
};

World* gWorld = nullptr;

void RecordChanges(World& world) {
  particles::ParticleTable table = world.settled;
  runtime::RandSeed(kSeed + 1);
  CanvasScene& scene = world.hidden;
  scene.Push();
  FormCanvas canvas(scene.canvas);
  RuntimeRandom random;
  for (int tick = 0; tick < kSnapshots; ++tick) {
    particles::AnimationTick(table, canvas, random);
    world.changes.push_back(scene.canvas.Surface().Dirty());
    scene.Push();
  }
}

// Whether the floor's copy of the rules paints what the program's tick paints: the same ticks
// from the same table and seed, compared pixel for pixel and particle for particle.
bool FloorMatchesTick(const World& world) {
  constexpr int kTicks = 2000;
  constexpr std::uint64_t kCheckSeed = 77;
  particles::ParticleTable real = world.settled;
  platform::TForm form(nullptr, "BENCH");
  platform::TCanvas& canvas = form.Canvas();
  MakeBlackScreen(canvas);
  FormCanvas formCanvas(canvas);
  RuntimeRandom random;
  runtime::RandSeed(kCheckSeed);
  for (int tick = 0; tick < kTicks; ++tick) {
    particles::AnimationTick(real, formCanvas, random);
  }
  particles::ParticleTable floor = world.settled;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight,
                                    raster::ToRgb32(raster::clBlack));
  bench::FloorTick floorTick(pixels.data(), kScreenWidth, kScreenHeight, kCheckSeed);
  for (int tick = 0; tick < kTicks; ++tick) {
    floorTick.Tick(floor);
  }
  const std::uint32_t* bits = canvas.Surface().Bits();
  const bool samePixels = std::equal(pixels.begin(), pixels.end(), bits);
  bool sameTable = real.ParticleCount == floor.ParticleCount;
  for (std::size_t i = 0; i < real.Particles.size(); ++i) {
    const particles::TParticle& a = real.Particles[i];
    const particles::TParticle& b = floor.Particles[i];
    sameTable = sameTable && a.X == b.X && a.Y == b.Y && a.DX == b.DX && a.DY == b.DY && a.Size == b.Size && a.Color == b.Color;
  }
  if (!samePixels || !sameTable) {
    std::fprintf(stderr, "trevan_tick_bench: the floor's copy of the rules no longer paints what the tick paints (%s)\n",
                 samePixels ? "tables differ" : "pixels differ");
  }
  return samePixels && sameTable;
}

// Figures every benchmark reports beside its time, averaged over its iterations.
class PerIteration {
public:
  explicit PerIteration(const bench::PictureWindow& window, const platform::Presenter* presenter = nullptr)
      : window_(window), presenter_(presenter), allocations_(bench::ThreadHeapAllocations()),
        paints_(window.Paints()), painted_(window.PixelsPainted()),
        pushed_(presenter != nullptr ? presenter->PixelsPresented() : 0) {}

  void Report(benchmark::State& state) const {
    using benchmark::Counter;
    state.counters["allocs"] = Counter(static_cast<double>(bench::ThreadHeapAllocations() - allocations_), Counter::kAvgIterations);
    state.counters["paints"] = Counter(static_cast<double>(window_.Paints() - paints_), Counter::kAvgIterations);
    state.counters["px_painted"] = Counter(static_cast<double>(window_.PixelsPainted() - painted_), Counter::kAvgIterations);
    if (presenter_ != nullptr) {
      state.counters["px_pushed"] = Counter(static_cast<double>(presenter_->PixelsPresented() - pushed_), Counter::kAvgIterations);
    }
  }

private:
  const bench::PictureWindow& window_;
  const platform::Presenter* presenter_;
  std::uint64_t allocations_;
  std::uint64_t paints_;
  std::uint64_t painted_;
  std::uint64_t pushed_;
};

// --- The tick on its own -------------------------------------------------------------------

void Tick(benchmark::State& state) {
  CanvasScene& scene = gWorld->shown;
  particles::ParticleTable table = gWorld->settled;
  runtime::RandSeed(kSeed + 1);
  FormCanvas canvas(scene.canvas);
  RuntimeRandom random;
  const PerIteration figures(scene.window);
  for (auto _ : state) {
    particles::AnimationTick(table, canvas, random);
  }
  figures.Report(state);
  state.SetItemsProcessed(state.iterations() * particles::kMaxParticles);
  scene.Settle();
}

// The same rules with nothing around them: the floor.
void FloorTickBench(benchmark::State& state) {
  particles::ParticleTable table = gWorld->settled;
  bench::FloorTick floor(gWorld->floorPixels.data(), kScreenWidth, kScreenHeight, kSeed + 1);
  const std::uint64_t allocations = bench::ThreadHeapAllocations();
  for (auto _ : state) {
    floor.Tick(table);
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::ThreadHeapAllocations() - allocations),
                                                benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * particles::kMaxParticles);
}

void BaselineTick(benchmark::State& state) {
  BaselineScene& scene = gWorld->baseline;
  particles::ParticleTable table = gWorld->settled;
  runtime::RandSeed(kSeed + 1);
  bench::BaselineCanvas canvas(scene.picture, scene.window);
  RuntimeRandom random;
  const PerIteration figures(scene.window);
  for (auto _ : state) {
    particles::AnimationTick(table, canvas, random);
    canvas.MarkWholeWindow();
  }
  figures.Report(state);
  state.SetItemsProcessed(state.iterations() * particles::kMaxParticles);
  QCoreApplication::processEvents();
}

// --- The tick followed by its push to the screen and the repaint it causes -----------------

void TickAndPush(benchmark::State& state) {
  CanvasScene& scene = gWorld->shown;
  scene.Settle();
  particles::ParticleTable table = gWorld->settled;
  runtime::RandSeed(kSeed + 1);
  FormCanvas canvas(scene.canvas);
  RuntimeRandom random;
  const PerIteration figures(scene.window, &scene.presenter);
  for (auto _ : state) {
    particles::AnimationTick(table, canvas, random);
    scene.Push();
    QCoreApplication::processEvents();
  }
  figures.Report(state);
  state.SetItemsProcessed(state.iterations() * particles::kMaxParticles);
}

void BaselineTickAndPush(benchmark::State& state) {
  BaselineScene& scene = gWorld->baseline;
  QCoreApplication::processEvents();
  particles::ParticleTable table = gWorld->settled;
  runtime::RandSeed(kSeed + 1);
  bench::BaselineCanvas canvas(scene.picture, scene.window);
  RuntimeRandom random;
  const PerIteration figures(scene.window);
  for (auto _ : state) {
    particles::AnimationTick(table, canvas, random);
    canvas.MarkWholeWindow();
    QCoreApplication::processEvents();
  }
  figures.Report(state);
  state.SetItemsProcessed(state.iterations() * particles::kMaxParticles);
}

// --- The push on its own, replaying recorded ticks' changes --------------------------------

// Draining the dirty map and building the region, with the update request going nowhere: the
// window is hidden, so Qt drops it at once.
void PushDrainAndRegion(benchmark::State& state) {
  CanvasScene& scene = gWorld->hidden;
  scene.Push();
  raster::DirtyTiles& dirty = scene.canvas.Surface().Dirty();
  const PerIteration figures(scene.window, &scene.presenter);
  std::size_t next = 0;
  for (auto _ : state) {
    dirty = gWorld->changes[next];
    next = (next + 1) % gWorld->changes.size();
    scene.Push();
  }
  figures.Report(state);
}

// The same into a shown window, up to the repainted pixels leaving for the window system.
void PushToScreen(benchmark::State& state) {
  CanvasScene& scene = gWorld->shown;
  scene.Settle();
  raster::DirtyTiles& dirty = scene.canvas.Surface().Dirty();
  const PerIteration figures(scene.window, &scene.presenter);
  std::size_t next = 0;
  for (auto _ : state) {
    dirty = gWorld->changes[next];
    next = (next + 1) % gWorld->changes.size();
    scene.Push();
    QCoreApplication::processEvents();
  }
  figures.Report(state);
}

void BaselinePushToScreen(benchmark::State& state) {
  BaselineScene& scene = gWorld->baseline;
  QCoreApplication::processEvents();
  const PerIteration figures(scene.window);
  for (auto _ : state) {
    scene.window.update();
    QCoreApplication::processEvents();
  }
  figures.Report(state);
}

// --- The summary -----------------------------------------------------------------------------

struct Figures {
  double cpuNs = 0.0;
  std::map<std::string, double> counters;
};

// Passes everything on to the console and keeps each benchmark's median (or its only run).
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) {
        continue;
      }
      Figures& f = figures_[run.run_name.function_name];
      f.cpuNs = run.GetAdjustedCPUTime() * ToNanoseconds(run.time_unit);
      for (const auto& [name, counter] : run.counters) {
        f.counters[name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const Figures* Find(const std::string& name) const {
    const auto it = figures_.find(name);
    return it == figures_.end() ? nullptr : &it->second;
  }

  std::string repetitions = "1";

private:
  static double ToNanoseconds(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kSecond: return 1e9;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kMicrosecond: return 1e3;
    case benchmark::kNanosecond: return 1.0;
    }
    return 1.0;
  }

  std::map<std::string, Figures> figures_;
};

std::string Fixed(double value, int decimals) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  return text.data();
}

std::string Micros(double ns) { return Fixed(ns / 1000.0, ns < 100000.0 ? 2 : 1) + " µs"; }

double Counter(const Figures& f, const std::string& name) {
  const auto it = f.counters.find(name);
  return it == f.counters.end() ? 0.0 : it->second;
}

void WriteSummary(const SummaryReporter& reporter, const std::string& path, bool floorEquivalent) {
  struct Row {
    const char* name;
    const char* what;
    bool perParticle;
  };
  static constexpr Row kRows[] = {
      {"tick", "tick, real canvas", true},
      {"tick/floor", "the same rules on a raw buffer, no layers (floor)", true},
      {"tick/baseline", "tick, baseline", true},
      {"tick+push", "tick + push + repaint, real canvas", true},
      {"tick+push/baseline", "tick + push + repaint, baseline", true},
      {"push/drain+region", "push only: drain dirty tiles, build region", false},
      {"push/to-screen", "push only, through to the repaint", false},
      {"push/to-screen/baseline", "push only, whole window, baseline", false},
  };
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "trevan_tick_bench: cannot write %s\n", path.c_str());
    return;
  }
  std::fprintf(out, "CPU time per iteration, median of %s repetitions run interleaved. "
                    "One iteration is one tick at the full table (1000 particles) on 1920 × 1080, "
                    "or one push of a recorded tick's changes.\n\n",
               reporter.repetitions.c_str());
  std::fprintf(out, "| benchmark | what it measures | time | per particle | heap allocations | pixels pushed | pixels repainted |\n");
  std::fprintf(out, "| --- | --- | ---: | ---: | ---: | ---: | ---: |\n");
  for (const Row& row : kRows) {
    const Figures* f = reporter.Find(row.name);
    if (f == nullptr) {
      continue;
    }
    const bool pushes = f->counters.count("px_pushed") != 0;
    const bool paints = Counter(*f, "paints") > 0.0;
    std::fprintf(out, "| `%s` | %s | %s | %s | %s | %s | %s |\n", row.name, row.what, Micros(f->cpuNs).c_str(),
                 row.perParticle ? (Fixed(f->cpuNs / particles::kMaxParticles, 1) + " ns").c_str() : "",
                 Fixed(Counter(*f, "allocs"), 1).c_str(), pushes ? Fixed(Counter(*f, "px_pushed"), 0).c_str() : "",
                 paints ? Fixed(Counter(*f, "px_painted"), 0).c_str() : "");
  }

  struct Ratio {
    const char* what;
    const char* real;
    const char* baseline;
  };
  static constexpr Ratio kRatios[] = {
      {"tick", "tick", "tick/baseline"},
      {"tick + push + repaint", "tick+push", "tick+push/baseline"},
      {"push + repaint", "push/to-screen", "push/to-screen/baseline"},
  };
  std::fprintf(out, "\n| speed-up over the baseline, same run | ratio |\n| --- | ---: |\n");
  for (const Ratio& ratio : kRatios) {
    const Figures* real = reporter.Find(ratio.real);
    const Figures* baseline = reporter.Find(ratio.baseline);
    if (real != nullptr && baseline != nullptr && real->cpuNs > 0.0) {
      std::fprintf(out, "| %s | %s× |\n", ratio.what, Fixed(baseline->cpuNs / real->cpuNs, 1).c_str());
    }
  }

  const Figures* tick = reporter.Find("tick");
  const Figures* baseline = reporter.Find("tick/baseline");
  const Figures* floor = reporter.Find("tick/floor");
  if (tick != nullptr && baseline != nullptr) {
    const double speedUp = baseline->cpuNs / tick->cpuNs;
    const double allocations = Counter(*tick, "allocs");
    std::fprintf(out, "\n| target | goal | measured | |\n| --- | --- | ---: | --- |\n");
    if (floor != nullptr && floor->cpuNs > 0.0) {
      const double overFloor = tick->cpuNs / floor->cpuNs;
      std::fprintf(out, "| warm tick against the floor loop (same binary, same run) | ≤ 1.3× | %s× | %s |\n",
                   Fixed(overFloor, 2).c_str(),
                   !floorEquivalent ? "**floor not equivalent**" : overFloor <= 1.3 ? "met" : "**missed**");
    }
    std::fprintf(out, "| tick at full table | ≤ 15 µs | %s | %s |\n", Micros(tick->cpuNs).c_str(),
                 tick->cpuNs <= 15000.0 ? "met" : "**missed**");
    std::fprintf(out, "| tick against the baseline | ≥ 10× faster | %s× | %s |\n", Fixed(speedUp, 1).c_str(),
                 speedUp >= 10.0 ? "met" : "**missed**");
    std::fprintf(out, "| heap allocations per tick | 0 | %s | %s |\n", Fixed(allocations, 3).c_str(),
                 allocations == 0.0 ? "met" : "**missed**");
  }
  std::fclose(out);
}

} // namespace

int main(int argc, char** argv) {
  std::string summary;
  SummaryReporter reporter;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--summary=", 0) == 0) {
      summary = arg.substr(std::string_view("--summary=").size());
      continue;
    }
    if (arg.rfind("--benchmark_repetitions=", 0) == 0) {
      reporter.repetitions = arg.substr(std::string_view("--benchmark_repetitions=").size());
    }
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }

  // No display is needed: the windows live on Qt's off-screen platform unless told otherwise.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  auto world = std::make_unique<World>();
  gWorld = world.get();
  RecordChanges(*world);
  world->floorEquivalent = FloorMatchesTick(*world);

  using benchmark::RegisterBenchmark;
  for (auto* b : {RegisterBenchmark("tick", Tick), RegisterBenchmark("tick/floor", FloorTickBench),
                  RegisterBenchmark("tick/baseline", BaselineTick),
                  RegisterBenchmark("tick+push", TickAndPush), RegisterBenchmark("tick+push/baseline", BaselineTickAndPush),
                  RegisterBenchmark("push/drain+region", PushDrainAndRegion), RegisterBenchmark("push/to-screen", PushToScreen),
                  RegisterBenchmark("push/to-screen/baseline", BaselinePushToScreen)}) {
    b->Unit(benchmark::kNanosecond);
  }

  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!summary.empty()) {
    WriteSummary(reporter, summary, world->floorEquivalent);
  }
  benchmark::Shutdown();
  gWorld = nullptr;
  return 0;
}
