#pragma once

#include "present/wayland/WaylandFrame.h"
#include "raster/DirtyTiles.h"

#include <array>
#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace raster {
class PixelSurface;
}

namespace platform {

// Two frames of a surface's size that take turns, so that the compositor never reads a frame
// while a tick is being written into it: a tick goes only into a frame the compositor has
// released (wl_buffer.release), and a frame is brought up to date by copying from the canvas
// only the tiles the canvas changed since that frame was last filled. A frame handed to the
// compositor always holds one whole tick.
//
// The canvas keeps its own pixels; every change it makes must be told to Include before the
// canvas's dirty map is cleared. Nothing here allocates once the frames are made.
class FramePair {
public:
  FramePair() = default;
  FramePair(const FramePair&) = delete;
  FramePair& operator=(const FramePair&) = delete;

  // New frames of width x height from `shm`, both to be filled all over; the old ones go (the
  // compositor keeps its own mapping of one it still shows). The buffers' events come on the
  // queue of `shm`. False, with no frames, if the memory was refused.
  bool Make(wl_shm* shm, int width, int height, FrameFormat format);
  // Forgets the frames.
  void Clear();
  bool Fits(int width, int height) const {
    return slots_[0].frame && slots_[0].frame->Width() == width && slots_[0].frame->Height() == height;
  }

  // What the canvas changed, in both frames still to be copied.
  void Include(const raster::DirtyTiles& changed);

  // A frame the compositor has released, brought up to date from `canvas`: the one not shown
  // last if it is free, else the other; null while the compositor holds both. Needs the
  // canvas's writes finished (raster::PixelSurface::FinishWrites).
  WaylandFrame* Fill(const raster::PixelSurface& canvas);
  // `frame`, from Fill, is attached and committed: held until the compositor releases it.
  void Shown(const WaylandFrame& frame);
  // Whether the compositor holds both frames, so that Fill would give none.
  bool BothHeld() const { return slots_[0].held && slots_[1].held; }
  // Every frame counts as released: the surface they were attached to is gone, and a
  // compositor need not release the buffers of a surface destroyed.
  void ForgetHeld();

  // The compositor is done with a frame's buffer; `data` is the slot's `held`.
  static void OnRelease(void* data, wl_buffer* buffer);

private:
  struct Slot {
    std::unique_ptr<WaylandFrame> frame;
    // Read by the compositor since its last commit, until it releases the buffer.
    bool held = false;
    // What the canvas changed since the frame was last brought up to date.
    raster::DirtyTiles stale;
  };
  // Tiles of the copy: a spark's pixel costs at most a 4 x 4 copy.
  static constexpr int kCopyTileShift = 2;

  std::array<Slot, 2> slots_;
  int shown_ = 1; // the slot committed last; the other is tried first
};

} // namespace platform
