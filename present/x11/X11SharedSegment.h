#pragma once

#include "present/x11/Xcb.h"
#include "raster/PixelBuffer.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Memory attached by us and by the X server (MIT-SHM), and the pixmap the server makes over it.
// It reaches the server by file descriptor where the server takes one: a descriptor names our
// memory and nothing else, whatever namespace either side runs in. A System V id is only a
// number, which the server looks up among the segments of its own IPC namespace: in a container
// with the X socket mounted in, the same id may name a stranger's segment there. So before a
// segment is used its pixmap must prove that the server reads our memory through it.
//
// A System V segment is marked for removal as soon as both sides have attached, so the kernel
// frees it once both let go, even if the program dies; a file handed over by descriptor goes
// once both have unmapped it. Destroying the object frees the pixmap and detaches.
class X11SharedSegment final : public raster::PixelBuffer::Owner {
public:
  // Whether the server takes memory by file descriptor (MIT-SHM 1.2), which it can only over a
  // local socket.
  static bool TakesDescriptors(xcb_connection_t* connection, const xcb_shm_query_version_reply_t& version);

  // The server's MIT-SHM version; null if it has no MIT-SHM. A request of an extension the
  // server lacks would break the connection, so the extension is asked for first.
  static ReplyPtr<xcb_shm_query_version_reply_t> QueryVersion(xcb_connection_t* connection);

  // What a small segment, attached and proven for windows like `window` at `depth` the way it
  // is to be used (made a pixmap, as our presenter does, or put images from, as Qt's painting
  // does), says of this server: that it reads our memory (Ours), that it attaches memory but not
  // ours (NotOurs: a stranger's segment under our System V id), or that it attaches none.
  enum class Proof { NotAttached, Ours, NotOurs };
  enum class Use { Pixmap, ImagePuts };
  static Proof Probe(xcb_connection_t* connection, xcb_drawable_t window, std::uint8_t depth, bool descriptors,
                     Use use = Use::Pixmap);

  // `bytes` of fresh memory attached to the server, by descriptor if `descriptors`, else by
  // System V id; null if that cannot be had. Waits for the server's answer, which only a new
  // segment costs: at start and when the window changes size.
  static std::unique_ptr<X11SharedSegment> Attach(xcb_connection_t* connection, std::size_t bytes, bool descriptors);

  ~X11SharedSegment() override;
  X11SharedSegment(const X11SharedSegment&) = delete;
  X11SharedSegment& operator=(const X11SharedSegment&) = delete;

  // Makes the pixmap of width x height pixels at `depth` over the segment, for windows like
  // `window`, and proves that the server reads it from our memory: a random pattern written into
  // its first pixels comes back through the server unchanged. One round trip. False, and no
  // pixmap, if it does not; the pattern is left for the caller to paint over.
  bool MakeProvenPixmap(xcb_drawable_t window, std::uint8_t depth, int width, int height);

  std::uint32_t* Pixels() const { return static_cast<std::uint32_t*>(memory_); }
  xcb_pixmap_t Pixmap() const { return pixmap_; } // 0 until proven

private:
  // MakeProvenPixmap's proof where no pixmap is made over the segment, for memory the server is
  // to put images from (ShmPutImage, as Qt's painting does): the pattern, put from the segment
  // into a pixmap of the server's own at `depth` for windows like `window`, comes back
  // unchanged. The server only ever reads the segment here, so a stranger's is left as it was.
  // One round trip.
  bool ProveImagePuts(xcb_drawable_t window, std::uint8_t depth, int width);

  X11SharedSegment(xcb_connection_t* connection, void* memory, std::size_t bytes, bool mapped, xcb_shm_seg_t id)
      : connection_(connection), memory_(memory), bytes_(bytes), mapped_(mapped), id_(id) {}

  xcb_connection_t* connection_;
  void* memory_;
  std::size_t bytes_;
  bool mapped_; // mapped from a file rather than attached as a System V segment
  xcb_shm_seg_t id_;
  xcb_pixmap_t pixmap_ = 0;
};

} // namespace platform
