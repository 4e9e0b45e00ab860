// The program with its picture held still, for the read-back test: the program's own form unit,
// window and presenter, started as main.cpp starts them, except that the generator has a fixed
// seed, the table is full from the start and the timer stops after a given number of live
// ticks. At that point the canvas is written to a file, and from then on only the window
// system's requests to show an area again can change what the window shows.
//
//   trevan_frozen CANVAS.ppm TICKS [WINDOW-ID]
//
// With a WINDOW-ID the form is shown on that window, as --window-id shows it. Prints
// "presenter shared-memory", "presenter wayland", "presenter x11-image" or "presenter qt" once
// the window shows.
//
// For the test of whole frames: with TREVAN_FROZEN_TICK_HASHES=FILE it appends to FILE, as the
// live ticks begin and after each of them, "TICK HASH" (CanvasHash.h, in hexadecimal), flushed
// before the tick can be shown; TREVAN_FROZEN_INTERVAL_MS=N gives the timer another interval,
// so that ticks come faster than the compositor repaints. Neither changes what a tick draws.

#include "app/ProgramName.h"
#include "e2e/CanvasHash.h"
#include "app/TargetStart.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/qt/FormWindow.h"
#include "platform/saver/TargetWindow.h"
#include "platform/Canvas.h"
#include "runtime/Random.h"
#include "present/wayland/WaylandPresenter.h"
#include "present/x11/X11ImagePresenter.h"
#include "platform/saver/X11Only.h"
#include "present/x11/X11ShmPresenter.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint64_t kSeed = 1010;
// Ticks at the full table before the window shows, so that the picture holds ellipses, fading
// particles and the traces relaunched particles leave behind.
constexpr int kFillTicks = 800;

// Binary PPM, written under a temporary name and renamed, so a reader never sees half of it.
bool WriteCanvas(const std::string& path) {
  const raster::PixelSurface& surface = frm->Canvas().Surface();
  const std::string partial = path + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", surface.Width(), surface.Height());
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      const std::uint32_t rgb = surface.Bits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.Width()) +
                                               static_cast<std::size_t>(x)];
      const unsigned char pixel[3] = {static_cast<unsigned char>(rgb >> 16U), static_cast<unsigned char>(rgb >> 8U),
                                      static_cast<unsigned char>(rgb)};
      std::fwrite(pixel, 1, 3, out);
    }
  }
  return std::fclose(out) == 0 && std::rename(partial.c_str(), path.c_str()) == 0;
}

// Appends "TICK HASH" for the canvas as it stands.
void WriteTickHash(std::FILE* out, int tick) {
  const raster::PixelSurface& surface = frm->Canvas().Surface();
  e2e::CanvasHash hash(surface.Width(), surface.Height());
  const std::uint32_t* pixel = surface.Bits();
  const std::size_t count = static_cast<std::size_t>(surface.Width()) * static_cast<std::size_t>(surface.Height());
  for (std::size_t i = 0; i < count; ++i) {
    hash.Pixel(pixel[i]);
  }
  std::fprintf(out, "%d %016" PRIx64 "\n", tick, hash.Value());
  std::fflush(out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: trevan_frozen CANVAS.ppm TICKS [WINDOW-ID]\n");
    return 2;
  }
  const std::string canvasPath = argv[1];
  int ticksLeft = std::atoi(argv[2]);
  StartMode mode;
  if (argc == 4) {
    mode = StartMode{StartMode::WindowId, platform::ParseWindowId(argv[3]).value_or(0), "--window-id", {}};
    if (!platform::UseX11Only(kProgramName, "--window-id")) {
      return 1;
    }
  }

  platform::TApplication application(kProgramName);
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  std::unique_ptr<platform::SaverTarget> target;
  if (mode.where != StartMode::OwnForm && !(target = OpenTarget(mode, platform::SaverDisplay::X11Window))) {
    return 1;
  }
  platform::Application->CreateForm(frm);
  if (target) {
    ShowFormOn(*target);
  }

  runtime::RandSeed(kSeed);
  Table.ParticleCount = particles::kMaxParticles;
  for (int tick = 0; tick < kFillTicks; ++tick) {
    frm->Timer1Timer(frm->Timer1);
  }

  std::FILE* hashes = nullptr;
  if (const char* path = std::getenv("TREVAN_FROZEN_TICK_HASHES"); path != nullptr && *path != '\0') {
    hashes = std::fopen(path, "a");
    if (hashes == nullptr) {
      std::fprintf(stderr, "trevan_frozen: cannot write %s\n", path);
      return 1;
    }
  }
  if (const char* interval = std::getenv("TREVAN_FROZEN_INTERVAL_MS"); interval != nullptr && *interval != '\0') {
    frm->Timer1->SetInterval(static_cast<unsigned>(std::atoi(interval)));
  }
  int liveTicks = 0;

  const platform::TNotifyEvent tick = frm->Timer1->OnTimer;
  bool announced = false;
  frm->Timer1->OnTimer = [&](platform::TObject* sender) {
    if (!announced) {
      const platform::Presenter* presenter = frm->GetPresenter();
      const char* kind = dynamic_cast<const platform::X11ShmPresenter*>(presenter) != nullptr    ? "shared-memory"
                         : dynamic_cast<const platform::WaylandPresenter*>(presenter) != nullptr ? "wayland"
                         : dynamic_cast<const platform::X11ImagePresenter*>(presenter) != nullptr ? "x11-image"
                                                                                                   : "qt";
      std::printf("presenter %s\n", kind);
      std::fflush(stdout);
      announced = true;
      if (hashes != nullptr) {
        WriteTickHash(hashes, liveTicks);
      }
    }
    tick(sender);
    ++liveTicks;
    if (hashes != nullptr) {
      WriteTickHash(hashes, liveTicks);
    }
    if (--ticksLeft <= 0) {
      frm->Timer1->SetEnabled(false);
      if (!WriteCanvas(canvasPath)) {
        std::fprintf(stderr, "trevan_frozen: cannot write %s\n", canvasPath.c_str());
        platform::Application->Terminate();
      }
    }
  };
  platform::Application->Run();
  return 0;
}
