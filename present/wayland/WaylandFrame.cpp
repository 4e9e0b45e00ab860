#include "present/wayland/WaylandFrame.h"

#include "present/PixelFile.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform {

std::unique_ptr<WaylandFrame> WaylandFrame::Create(wl_shm* shm, int width, int height, FrameFormat format) {
  if (width <= 0 || height <= 0 || width > INT_MAX / 4 / height) {
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4U;
  // On huge pages where they can be had: the copy of a tick's tiles lands all over a frame of
  // megabytes, as the tick's own writes land all over the canvas. Named, so that a look at the
  // process's maps shows which presenter runs. A file on huge pages is larger than the pool,
  // which maps the part it needs.
  const int fd = raster::CreatePixelFile(bytes, raster::PixelPages::Huge, "trevan-wayland-frame");
  if (fd < 0) {
    return nullptr;
  }
  // All of the file, which on huge pages is rounded up to whole ones: so the last of the
  // picture is on a huge page too.
  struct stat file {};
  const std::size_t mapped = fstat(fd, &file) == 0 && static_cast<std::size_t>(file.st_size) > bytes
                                 ? static_cast<std::size_t>(file.st_size)
                                 : bytes;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  // The compositor maps the memory itself; the pool is needed only to make the buffer.
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4,
                                                format == FrameFormat::Argb ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return std::unique_ptr<WaylandFrame>(
      new WaylandFrame(buffer, static_cast<std::uint32_t*>(memory), mapped, width, height));
}

WaylandFrame::WaylandFrame(wl_buffer* buffer, std::uint32_t* pixels, std::size_t bytes, int width, int height)
    : buffer_(buffer), pixels_(pixels), bytes_(bytes), width_(width), height_(height) {}

WaylandFrame::~WaylandFrame() {
  // The compositor keeps its own mapping of a buffer it still shows; ours can go.
  wl_buffer_destroy(buffer_);
  munmap(pixels_, bytes_);
}

} // namespace platform
