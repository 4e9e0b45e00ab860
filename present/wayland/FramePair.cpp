#include "present/wayland/FramePair.h"

#include "raster/PixelSurface.h"

#include <wayland-client.h>

#include <cstring>

namespace platform {
namespace {

const wl_buffer_listener kBufferListener{&FramePair::OnRelease};

// Built with TREVAN_FRAME_PAIR_ONE_FRAME, every tick goes into the first frame whether or not the
// compositor still reads it: the window's presenter as it was before the pair, which wrote into
// the buffer it had last committed. Only the bench builds it so (this file compiled again into a
// build of the frozen program, bench/CMakeLists.txt), to count the screenshots that are no whole
// tick before and after (scripts/bench-frames); the program and its library never carry it. A
// switch at build time rather than an older commit's presenter, whose tick drew into the shown
// buffer itself: the same tick, damage and frozen program on both sides, so that the counts
// differ by the wait for a release alone; and the frozen program hashes each tick before it is
// pushed, which there would have left the next tick's pixels in the shown buffer for as long as
// the hash takes, milliseconds the program as it was never spent.
#ifdef TREVAN_FRAME_PAIR_ONE_FRAME
constexpr bool kOneFrame = true;
#else
constexpr bool kOneFrame = false;
#endif

} // namespace

void FramePair::OnRelease(void* data, wl_buffer*) { *static_cast<bool*>(data) = false; }

bool FramePair::Make(wl_shm* shm, int width, int height, FrameFormat format) {
  Clear();
  for (Slot& slot : slots_) {
    slot.frame = WaylandFrame::Create(shm, width, height, format);
    if (!slot.frame) {
      Clear();
      return false;
    }
    wl_buffer_add_listener(slot.frame->Buffer(), &kBufferListener, &slot.held);
    // The copy's tiles are small whatever tiles the canvas tracks its changes in.
    slot.stale.Resize(width, height, kCopyTileShift);
    slot.stale.MarkAll();
  }
  shown_ = 1;
  return true;
}

void FramePair::Clear() {
  for (Slot& slot : slots_) {
    slot.frame.reset();
    slot.held = false;
  }
}

void FramePair::Include(const raster::DirtyTiles& changed) {
  if (!slots_[0].frame) {
    return;
  }
  for (Slot& slot : slots_) {
    slot.stale.Include(changed);
  }
}

WaylandFrame* FramePair::Fill(const raster::PixelSurface& canvas) {
  if (!Fits(canvas.Width(), canvas.Height())) {
    return nullptr;
  }
  int next = kOneFrame ? 0 : 1 - shown_;
  if (!kOneFrame && slots_[static_cast<std::size_t>(next)].held) {
    next = shown_;
  }
  Slot& slot = slots_[static_cast<std::size_t>(next)];
  if (!kOneFrame && slot.held) {
    return nullptr;
  }
  const std::uint32_t* from = canvas.Bits();
  std::uint32_t* to = slot.frame->Pixels();
  const auto stride = static_cast<std::size_t>(canvas.Width());
  slot.stale.Drain([&](int x, int y, int w, int h) {
    for (int row = y; row < y + h; ++row) {
      const std::size_t at = static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x);
      std::memcpy(to + at, from + at, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    }
  });
  return slot.frame.get();
}

void FramePair::Shown(const WaylandFrame& frame) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].frame.get() == &frame) {
      slots_[i].held = true;
      shown_ = static_cast<int>(i);
    }
  }
}

void FramePair::ForgetHeld() {
  for (Slot& slot : slots_) {
    slot.held = false;
  }
}

} // namespace platform
