#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace platform {

// How the compositor is told to read a frame's pixels. The canvas's pixels are 0xFFRRGGBB
// (raster::ToRgb32), so either shows the same picture; what differs is the compositor's work.
enum class FrameFormat {
  // xRGB: what most compositors take as it is.
  Xrgb,
  // ARGB, on a surface marked opaque: mutter 43 (on llvmpipe at least) converts an xRGB buffer
  // on every commit into memory it allocates afresh and keeps while the surface lives, about
  // 3 MB a commit and half a core and more; ARGB it takes as it is. kwin's QPainter
  // compositor blends ARGB, about 15 % dearer than xRGB.
  Argb,
};

// A picture of the canvas in memory the compositor maps too (wl_shm): pixels the size of the
// surface, and the buffer that hands them over in the format asked for.
class WaylandFrame {
public:
  // Null if the memory cannot be had. The buffer's events arrive on the queue of `shm`.
  static std::unique_ptr<WaylandFrame> Create(wl_shm* shm, int width, int height, FrameFormat format);
  ~WaylandFrame();
  WaylandFrame(const WaylandFrame&) = delete;
  WaylandFrame& operator=(const WaylandFrame&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  wl_buffer* Buffer() const { return buffer_; }
  std::uint32_t* Pixels() const { return pixels_; }

private:
  WaylandFrame(wl_buffer* buffer, std::uint32_t* pixels, std::size_t bytes, int width, int height);

  wl_buffer* buffer_;
  std::uint32_t* pixels_;
  std::size_t bytes_;
  int width_;
  int height_;
};

} // namespace platform
