#include "present/x11/X11SharedSegment.h"

#include "present/x11/Xcb.h"
#include "present/PixelFile.h"
#include "raster/PixelSurface.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Pixels of the pattern a new segment is proven with: a chance of 2^-1536 that a stranger's
// memory holds it by accident.
constexpr int kPatternPixels = 64;

// A fresh random pattern, in `pattern` and in the first `count` pixels of `pixels`, ready for the
// server to read; false if no randomness can be had.
bool WritePattern(std::uint32_t (&pattern)[kPatternPixels], std::uint32_t* pixels, int count) {
  if (getrandom(pattern, sizeof pattern, 0) != static_cast<ssize_t>(sizeof pattern)) {
    return false;
  }
  std::copy(pattern, pattern + count, pixels);
  raster::PixelSurface::FinishWrites();
  return true;
}

// Whether the first `count` pixels of the top row of `drawable`, read back over the socket, are
// the pattern. One round trip.
bool ShowsPattern(xcb_connection_t* connection, xcb_drawable_t drawable, std::uint8_t depth,
                  const std::uint32_t (&pattern)[kPatternPixels], int count) {
  const auto image = Own(xcb_get_image_reply(connection,
                                             xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                                                           static_cast<std::uint16_t>(count), 1, ~0U),
                                             nullptr));
  bool ours = image && xcb_get_image_data_length(image.get()) >= count * 4;
  // Only the bits of the drawable's depth come back.
  const std::uint32_t mask = depth >= 32 ? ~0U : (1U << depth) - 1U;
  for (int i = 0; ours && i < count; ++i) {
    std::uint32_t got = 0;
    std::memcpy(&got, xcb_get_image_data(image.get()) + static_cast<std::size_t>(i) * 4, 4);
    ours = ((got ^ pattern[i]) & mask) == 0;
  }
  return ours;
}

} // namespace

bool X11SharedSegment::TakesDescriptors(xcb_connection_t* connection, const xcb_shm_query_version_reply_t& version) {
  if (version.major_version < 1 || (version.major_version == 1 && version.minor_version < 2)) {
    return false;
  }
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

ReplyPtr<xcb_shm_query_version_reply_t> X11SharedSegment::QueryVersion(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) {
    return Own<xcb_shm_query_version_reply_t>(nullptr);
  }
  return Own(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
}

X11SharedSegment::Proof X11SharedSegment::Probe(xcb_connection_t* connection, xcb_drawable_t window,
                                                std::uint8_t depth, bool descriptors, Use use) {
  // One row, as wide as the pattern a segment is proven with.
  const auto probe = Attach(connection, kPatternPixels * sizeof(std::uint32_t), descriptors);
  if (!probe) {
    return Proof::NotAttached;
  }
  const bool proven = use == Use::Pixmap ? probe->MakeProvenPixmap(window, depth, kPatternPixels, 1)
                                         : probe->ProveImagePuts(window, depth, kPatternPixels);
  return proven ? Proof::Ours : Proof::NotOurs;
}

std::unique_ptr<X11SharedSegment> X11SharedSegment::Attach(xcb_connection_t* connection, std::size_t bytes,
                                                           bool descriptors) {
  const xcb_shm_seg_t segment = xcb_generate_id(connection);
  // The server must be allowed to write, or it refuses to make a pixmap of the segment; it never
  // draws on that pixmap, though.
  const std::uint8_t readOnly = 0;
  if (descriptors) {
    const int fd = raster::CreatePixelFile(bytes);
    struct stat file {};
    if (fd < 0 || fstat(fd, &file) != 0) {
      if (fd >= 0) {
        close(fd);
      }
      return nullptr;
    }
    // All of the file, which may be longer: a huge page is mapped as one only if it is whole.
    bytes = static_cast<std::size_t>(file.st_size);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
      close(fd);
      return nullptr;
    }
    // The request takes the descriptor over and closes it once sent.
    if (Own(xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, readOnly)))) {
      munmap(memory, bytes);
      return nullptr;
    }
    return std::unique_ptr<X11SharedSegment>(new X11SharedSegment(connection, memory, bytes, true, segment));
  }
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    return nullptr;
  }
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return nullptr;
  }
  // As for the heap's pixels: huge pages spare the tick a TLB miss per pixel, where the kernel
  // offers them for System V memory (transparent_hugepage/shmem_enabled); only advice.
  madvise(memory, bytes, MADV_HUGEPAGE);
  const auto error = Own(
      xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<std::uint32_t>(id), readOnly)));
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    shmdt(memory);
    return nullptr;
  }
  return std::unique_ptr<X11SharedSegment>(new X11SharedSegment(connection, memory, bytes, false, segment));
}

X11SharedSegment::~X11SharedSegment() {
  if (pixmap_ != 0) {
    xcb_free_pixmap(connection_, pixmap_);
  }
  xcb_shm_detach(connection_, id_);
  xcb_flush(connection_);
  if (mapped_) {
    munmap(memory_, bytes_);
  } else {
    shmdt(memory_);
  }
}

bool X11SharedSegment::MakeProvenPixmap(xcb_drawable_t window, std::uint8_t depth, int width, int height) {
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || pixels * sizeof(std::uint32_t) > bytes_) {
    return false;
  }
  std::uint32_t pattern[kPatternPixels] = {};
  const int count = std::min(kPatternPixels, width);
  if (!WritePattern(pattern, Pixels(), count)) {
    return false;
  }
  // A stranger's segment too small for the pixmap is refused here.
  const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
  if (Own(xcb_request_check(connection_, xcb_shm_create_pixmap_checked(connection_, pixmap, window,
                                                                       static_cast<std::uint16_t>(width),
                                                                       static_cast<std::uint16_t>(height), depth, id_, 0)))) {
    return false;
  }
  const bool ours = ShowsPattern(connection_, pixmap, depth, pattern, count);
  if (!ours) {
    xcb_free_pixmap(connection_, pixmap);
    return false;
  }
  pixmap_ = pixmap;
  return true;
}

bool X11SharedSegment::ProveImagePuts(xcb_drawable_t window, std::uint8_t depth, int width) {
  if (width <= 0 || static_cast<std::size_t>(width) * sizeof(std::uint32_t) > bytes_) {
    return false;
  }
  std::uint32_t pattern[kPatternPixels] = {};
  const int count = std::min(kPatternPixels, width);
  if (!WritePattern(pattern, Pixels(), count)) {
    return false;
  }
  const auto size = static_cast<std::uint16_t>(count);
  const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
  const xcb_gcontext_t gc = xcb_generate_id(connection_);
  const auto pixmapMade = xcb_create_pixmap_checked(connection_, depth, pixmap, window, size, 1);
  const auto gcMade = xcb_create_gc_checked(connection_, gc, pixmap, 0, nullptr);
  // A stranger's segment too small for the image is refused here.
  const auto put = xcb_shm_put_image_checked(connection_, pixmap, gc, size, 1, 0, 0, size, 1, 0, 0, depth,
                                             XCB_IMAGE_FORMAT_Z_PIXMAP, 0, id_, 0);
  // A put that failed leaves the new pixmap's contents undefined: only a put that went through
  // proves anything. The answers to all three are in once the image is.
  const bool shown = ShowsPattern(connection_, pixmap, depth, pattern, count);
  const bool hasPixmap = !Own(xcb_request_check(connection_, pixmapMade));
  const bool hasGc = !Own(xcb_request_check(connection_, gcMade));
  const bool putDone = !Own(xcb_request_check(connection_, put));
  if (hasGc) {
    xcb_free_gc(connection_, gc);
  }
  if (hasPixmap) {
    xcb_free_pixmap(connection_, pixmap);
  }
  xcb_flush(connection_);
  return shown && putDone;
}

} // namespace platform
