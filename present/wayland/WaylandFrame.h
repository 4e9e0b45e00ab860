#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace platform {

// A picture of the canvas in memory the compositor maps too (wl_shm): xRGB pixels the size of
// the surface, and the buffer that hands them over.
class WaylandFrame {
public:
  // Null if the memory cannot be had. The buffer's events arrive on the queue of `shm`.
  static std::unique_ptr<WaylandFrame> Create(wl_shm* shm, int width, int height);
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
