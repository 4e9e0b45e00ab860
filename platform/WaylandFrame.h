#pragma once

#include "raster/DirtyTiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace raster {
class PixelSurface;
}

namespace platform {

// One picture the compositor can be handed: xRGB pixels in memory it maps too (wl_shm), the
// size of the surface. While it is on the screen the compositor may read it at any time, so it
// is written only after the compositor has let it go. Meanwhile the surface keeps changing, and
// `Stale` remembers where, so that bringing the frame up to date copies only those tiles.
class WaylandFrame {
public:
  // Null if the memory cannot be had. The frame's events (its release) arrive on the queue of
  // `shm`.
  static std::unique_ptr<WaylandFrame> Create(wl_shm* shm, int width, int height, int tileShift);
  ~WaylandFrame();
  WaylandFrame(const WaylandFrame&) = delete;
  WaylandFrame& operator=(const WaylandFrame&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  wl_buffer* Buffer() const { return buffer_; }

  // Handed to the compositor and not yet given back.
  bool Busy() const { return busy_; }
  void MarkBusy() { busy_ = true; }

  // Areas where the surface changed since this frame last matched it.
  raster::DirtyTiles& Stale() { return stale_; }

  // Copies the stale areas from `surface`, which has the frame's size, and clears them.
  void CatchUp(const raster::PixelSurface& surface);

private:
  WaylandFrame(wl_buffer* buffer, std::uint32_t* pixels, std::size_t bytes, int width, int height, int tileShift);
  static void Released(void* frame, wl_buffer* buffer);

  wl_buffer* buffer_;
  std::uint32_t* pixels_;
  std::size_t bytes_;
  int width_;
  int height_;
  bool busy_ = false;
  raster::DirtyTiles stale_;
};

} // namespace platform
