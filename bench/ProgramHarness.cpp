// The whole program at the full table, on the real window system: the program's own form unit
// and resources, started the way main.cpp starts them, except that the particle table is filled
// and settled before the window shows. The run measures itself from inside and prints one
// "name value" line per figure.
//
//   trevan_program_bench [--seconds=30] [--qt] [--baseline] [--root] [--server-pid=PID] [--intervals=FILE]
//
// --qt shows the window through Qt's own painting (QtPresenter) instead of the presenter the
// program would choose, for a yardstick from the same machine; --baseline goes further and draws
// every tick the way a straightforward port would, on the same window. --root draws on the root
// window as `trevan --root` does, the program's own window never shown. --server-pid names the X
// server or compositor, whose CPU time is then measured over the same window as the program's.
// --intervals writes each tick-to-tick interval in ms, a line each.

#include "app/RuntimeRandom.h"
#include "app/ProgramName.h"
#include "app/Options.h"
#include "app/TargetStart.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "bench/AllocationCounter.h"
#include "bench/BaselineCanvas.h"
#include "particles/AnimationTick.h"
#include "platform/Application.h"
#include "platform/qt/FormWindow.h"
#include "platform/Canvas.h"
#include "present/Presenter.h"
#include "present/wayland/WaylandPresenter.h"
#include "present/x11/X11ImagePresenter.h"
#include "platform/saver/X11Only.h"
#include "present/x11/X11ShmPresenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Ticks run at the full table before the window shows: enough for every slot to have been
// relaunched several times, so the run starts in the mix of states a long run reaches.
constexpr int kFillTicks = 5000;
// From the first tick until measuring starts: the window is mapped and painted whole by then.
constexpr std::chrono::milliseconds kSettle{2000};
// Room for the ticks of the run at twice the nominal rate, reserved up front so that recording
// never allocates while the program is being measured.
constexpr int kTicksPerSecondRoom = 2 * 50;

using Clock = std::chrono::steady_clock;

// The harness's own options, not the program's (app/Options.h).
struct HarnessOptions {
  double seconds = 30.0;
  bool qt = false;
  bool baseline = false;
  bool root = false;
  long serverPid = 0;
  std::string intervals;
};

bool Parse(int argc, char** argv, HarnessOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--seconds=", 0) == 0) {
      options.seconds = std::stod(std::string(arg.substr(10)));
    } else if (arg == "--qt") {
      options.qt = true;
    } else if (arg == "--baseline") {
      options.baseline = true;
      options.qt = true;
    } else if (arg == "--root") {
      options.root = true;
    } else if (arg.rfind("--server-pid=", 0) == 0) {
      options.serverPid = std::stol(std::string(arg.substr(13)));
    } else if (arg.rfind("--intervals=", 0) == 0) {
      options.intervals = arg.substr(12);
    } else {
      std::fprintf(stderr, "usage: trevan_program_bench [--seconds=N] [--qt] [--baseline] [--root] [--server-pid=PID] "
                           "[--intervals=FILE]\n");
      return false;
    }
  }
  return options.seconds > 0.0 && !(options.root && options.qt);
}

// What the window was asked to repaint, as the paint events arriving at it say.
class PaintCounter final : public QObject {
public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
        pixels += static_cast<std::uint64_t>(rect.width()) * static_cast<std::uint64_t>(rect.height());
      }
    }
    return false;
  }

  std::uint64_t paints = 0;
  std::uint64_t pixels = 0;
};

struct Sample {
  Clock::time_point wall;
  double cpuSeconds = 0.0;
  double serverCpuSeconds = 0.0;
  std::uint64_t pixelsPushed = 0;
  std::uint64_t updateRequests = 0;
  std::uint64_t paints = 0;
  std::uint64_t pixelsPainted = 0;
  std::uint64_t allocations = 0;
  long long diskBytes = 0;
  std::chrono::nanoseconds presentTime{0};
  std::chrono::nanoseconds presentCpuTime{0};
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Another process's user and system time, from /proc/PID/stat (fields 14 and 15, in clock ticks).
double OtherProcessCpuSeconds(long pid) {
  if (pid <= 0) {
    return 0.0;
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The command name, field 2, is in parentheses and may hold spaces; count from after it.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return 0.0;
  }
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0.0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) {
      ticks += std::stod(field);
    }
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// VmHWM and VmRSS, in kB.
long StatusKilobytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':') {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// Bytes this process has caused to be written to storage (write_bytes in /proc/self/io): the
// program must write nothing to disk while it runs. -1 where the kernel does not count them.
long long BytesWrittenToStorage() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "write_bytes:") {
      return value;
    }
  }
  return -1;
}

// Shared memory of this process mapped on 2 MiB pages, in kB (ShmemPmdMapped): the canvas
// file, where it could be had on huge pages.
long SharedHugePageKilobytes() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("ShmemPmdMapped:", 0) == 0) {
      return std::stol(line.substr(15));
    }
  }
  return -1;
}

class Measurement {
public:
  Measurement(const HarnessOptions& options, const PaintCounter& painted)
      : length_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds))),
        painted_(painted), serverPid_(options.serverPid), qt_(options.qt) {
    const auto room = static_cast<std::size_t>(std::ceil(options.seconds)) * kTicksPerSecondRoom + 100;
    starts_.reserve(room);
    durations_.reserve(room);
  }

  // Called as a tick begins; false once the run is over and the window is closing.
  bool Begin(Clock::time_point now) {
    if (phase_ == Phase::Waiting) {
      first_ = now;
      phase_ = Phase::Settling;
    }
    if (phase_ == Phase::Settling && now - first_ >= kSettle) {
      from_ = Take(now);
      phase_ = Phase::Measuring;
    }
    if (phase_ == Phase::Measuring) {
      if (starts_.size() < starts_.capacity()) {
        starts_.push_back(now);
      }
      if (now - from_.wall >= length_) {
        to_ = Take(now);
        phase_ = Phase::Done;
        frm->Close();
      }
    }
    return phase_ != Phase::Done;
  }

  void End(Clock::duration took, std::uint64_t allocations) {
    if (phase_ != Phase::Measuring) {
      return;
    }
    ++ticks_;
    if (durations_.size() < durations_.capacity()) {
      durations_.push_back(took);
    }
    tickAllocations_ += allocations;
    maxTickAllocations_ = std::max(maxTickAllocations_, allocations);
  }

  bool Complete() const { return phase_ == Phase::Done; }
  void Report(const std::string& intervalsPath) const;
  void ReportX11Figures() const;

private:
  enum class Phase { Waiting, Settling, Measuring, Done };

  Sample Take(Clock::time_point now) const {
    const platform::Presenter* presenter = frm->GetPresenter();
    return {now,
            ProcessCpuSeconds(),
            OtherProcessCpuSeconds(serverPid_),
            presenter != nullptr ? presenter->PixelsPresented() : 0,
            presenter != nullptr ? presenter->Presents() : 0,
            painted_.paints,
            painted_.pixels,
            bench::ProcessHeapAllocations(),
            BytesWrittenToStorage(),
            presenter != nullptr ? presenter->PresentTime() : std::chrono::nanoseconds{0},
            presenter != nullptr ? presenter->PresentCpuTime() : std::chrono::nanoseconds{0}};
  }

  Clock::duration length_;
  const PaintCounter& painted_;
  long serverPid_;
  bool qt_;
  Phase phase_ = Phase::Waiting;
  Clock::time_point first_;
  Sample from_;
  Sample to_;
  std::vector<Clock::time_point> starts_;
  std::vector<Clock::duration> durations_;
  std::uint64_t ticks_ = 0;
  std::uint64_t tickAllocations_ = 0;
  std::uint64_t maxTickAllocations_ = 0;
};

// Nearest rank: the smallest value with at least `share` of the values at or below it.
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void Print(const char* name, double value, int decimals) { std::printf("%s %.*f\n", name, decimals, value); }

void Measurement::Report(const std::string& intervalsPath) const {
  using Ms = std::chrono::duration<double, std::milli>;
  using Us = std::chrono::duration<double, std::micro>;
  std::vector<double> intervals;
  for (std::size_t i = 1; i < starts_.size(); ++i) {
    intervals.push_back(Ms(starts_[i] - starts_[i - 1]).count());
  }
  std::vector<double> durations;
  for (const Clock::duration d : durations_) {
    durations.push_back(Us(d).count());
  }
  const double seconds = std::chrono::duration<double>(to_.wall - from_.wall).count();
  const double ticks = static_cast<double>(std::max<std::uint64_t>(ticks_, 1));
  const auto perTick = [ticks](std::uint64_t to, std::uint64_t from) { return static_cast<double>(to - from) / ticks; };

  const platform::Presenter* presenter = frm->GetPresenter();
  const char* kind = dynamic_cast<const platform::X11ShmPresenter*>(presenter) != nullptr    ? "shared-memory"
                     : dynamic_cast<const platform::WaylandPresenter*>(presenter) != nullptr ? "wayland"
                     : dynamic_cast<const platform::X11ImagePresenter*>(presenter) != nullptr ? "x11-image"
                                                                                               : "qt";
  std::printf("presenter %s\n", kind);
  Print("seconds", seconds, 2);
  Print("ticks", static_cast<double>(ticks_), 0);
  Print("cpu_percent", 100.0 * (to_.cpuSeconds - from_.cpuSeconds) / seconds, 2);
  if (serverPid_ > 0) {
    Print("server_cpu_percent", 100.0 * (to_.serverCpuSeconds - from_.serverCpuSeconds) / seconds, 2);
  }
  Print("peak_rss_mb", static_cast<double>(StatusKilobytes("VmHWM")) / 1024.0, 1);
  Print("rss_mb", static_cast<double>(StatusKilobytes("VmRSS")) / 1024.0, 1);
  Print("interval_median_ms", Percentile(intervals, 0.5), 2);
  Print("interval_p99_ms", Percentile(intervals, 0.99), 2);
  Print("interval_max_ms", intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()), 2);
  Print("handler_median_us", Percentile(durations, 0.5), 1);
  Print("handler_p99_us", Percentile(durations, 0.99), 1);
  Print("handler_max_us", durations.empty() ? 0.0 : *std::max_element(durations.begin(), durations.end()), 1);
  Print("pixels_pushed_per_tick", perTick(to_.pixelsPushed, from_.pixelsPushed), 0);
  Print("update_requests_per_tick", perTick(to_.updateRequests, from_.updateRequests), 2);
  Print("paints_per_tick", perTick(to_.paints, from_.paints), 2);
  Print("pixels_painted_per_tick", perTick(to_.pixelsPainted, from_.pixelsPainted), 0);
  // Through Qt, what reaches the window system is what the paint events repaint. Otherwise the
  // presenter hands its pixels on itself, and paint events are only the window system asking
  // for an area again.
  Print("pixels_handed_per_tick",
        qt_ ? perTick(to_.pixelsPainted, from_.pixelsPainted)
            : perTick(to_.pixelsPushed + to_.pixelsPainted, from_.pixelsPushed + from_.pixelsPainted),
        0);
  Print("handler_allocations_per_tick", static_cast<double>(tickAllocations_) / ticks, 3);
  Print("handler_allocations_max", static_cast<double>(maxTickAllocations_), 0);
  Print("process_allocations_per_tick", perTick(to_.allocations, from_.allocations), 1);
  ReportX11Figures();

  if (!intervalsPath.empty()) {
    std::FILE* out = std::fopen(intervalsPath.c_str(), "w");
    if (out == nullptr) {
      std::fprintf(stderr, "trevan_program_bench: cannot write %s\n", intervalsPath.c_str());
      return;
    }
    for (const double ms : intervals) {
      std::fprintf(out, "%.3f\n", ms);
    }
    std::fclose(out);
  }
}

// Where the push's time goes and what reaches the disk: the time inside the presenter's Present
// per push (where it keeps count), on the wall and on a processor, the interval's mean (drift
// shows there, not in the median), the bytes written to storage over the run and since start,
// and the shared memory on huge pages.
void Measurement::ReportX11Figures() const {
  const std::uint64_t presents = to_.updateRequests - from_.updateRequests;
  if (presents > 0 && to_.presentTime > from_.presentTime) {
    const auto perPush = [presents](std::chrono::nanoseconds spent) {
      return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(presents);
    };
    Print("push_mean_us", perPush(to_.presentTime - from_.presentTime), 1);
    Print("push_cpu_mean_us", perPush(to_.presentCpuTime - from_.presentCpuTime), 1);
  }
  if (starts_.size() > 1) {
    Print("interval_mean_ms",
          std::chrono::duration<double, std::milli>(starts_.back() - starts_.front()).count() /
              static_cast<double>(starts_.size() - 1),
          4);
  }
  Print("write_bytes", static_cast<double>(to_.diskBytes - from_.diskBytes), 0);
  // Since the process began, the shell's own creation of the files it redirects output to
  // included: exec keeps the count.
  Print("write_bytes_since_exec", static_cast<double>(to_.diskBytes), 0);
  Print("shared_huge_page_mb", static_cast<double>(SharedHugePageKilobytes()) / 1024.0, 1);
}

} // namespace

int main(int argc, char** argv) {
  HarnessOptions options;
  if (!Parse(argc, argv, options)) {
    return 2;
  }

  if (options.root && !platform::UseX11Only(kProgramName, "--root")) {
    return 1;
  }
  platform::TApplication application(kProgramName);
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  std::unique_ptr<platform::SaverTarget> target;
  if (options.root && !(target = OpenTarget(StartMode{StartMode::Root, 0, "--root", {}}, platform::SaverDisplay::X11Window))) {
    return 1;
  }
  platform::Application->CreateForm(frm);
  if (target) {
    ShowFormOn(*target);
  }

  // The table full and settled while the window is still hidden: the drawing lands on the
  // canvas, which the first paint then shows whole.
  Table.ParticleCount = particles::kMaxParticles;
  for (int tick = 0; tick < kFillTicks; ++tick) {
    frm->Timer1Timer(frm->Timer1);
  }
  if (options.qt) {
    frm->UseQtPainting();
  }

  platform::TNotifyEvent tick = frm->Timer1->OnTimer;
  // The canvas's pixels move to where the presenter wants them when the window first shows, so
  // the baseline's picture is made over them at its first tick.
  std::optional<QImage> picture;
  if (options.baseline) {
    // Straight onto the pixels the window shows, past the canvas and its map of changes.
    tick = [&picture](platform::TObject*) {
      if (!picture) {
        raster::PixelSurface& surface = frm->Canvas().Surface();
        picture.emplace(reinterpret_cast<uchar*>(surface.Bits()), surface.Width(), surface.Height(),
                        static_cast<qsizetype>(surface.Width()) * 4, QImage::Format_RGB32);
      }
      bench::BaselineCanvas baseline(*picture, *frm->Handle());
      RuntimeRandom random;
      particles::AnimationTick(Table, baseline, random);
      baseline.MarkWholeWindow();
    };
  }

  PaintCounter painted;
  frm->Handle()->installEventFilter(&painted);
  Measurement measurement(options, painted);
  frm->Timer1->OnTimer = [&measurement, &tick](platform::TObject* sender) {
    const Clock::time_point start = Clock::now();
    if (!measurement.Begin(start)) {
      return;
    }
    const std::uint64_t before = bench::ThreadHeapAllocations();
    tick(sender);
    const std::uint64_t allocations = bench::ThreadHeapAllocations() - before;
    measurement.End(Clock::now() - start, allocations);
  };

  // Should the ticks never come, the run still ends, and says so.
  const auto watchdog = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(options.seconds) + 3 * kSettle + std::chrono::seconds(30));
  QTimer::singleShot(watchdog, [] { QCoreApplication::quit(); });

  platform::Application->Run();
  frm->Handle()->removeEventFilter(&painted);
  if (!measurement.Complete()) {
    std::fprintf(stderr, "trevan_program_bench: the run did not complete; too few ticks arrived\n");
    return 1;
  }
  measurement.Report(options.intervals);
  return 0;
}
