#include "platform/X11ShmPresenter.h"

#include "raster/PixelSurface.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

namespace platform {
namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

// A System V segment attached by us and by the server, with the pixmap over it. The segment is
// marked for removal as soon as both have attached, so the kernel frees it once both let go,
// even if the program dies.
class Segment final : public raster::PixelBuffer::Owner {
public:
  Segment(xcb_connection_t* connection, void* memory, xcb_shm_seg_t segment, xcb_pixmap_t pixmap)
      : connection_(connection), memory_(memory), segment_(segment), pixmap_(pixmap) {}
  ~Segment() override {
    if (pixmap_ != 0) {
      xcb_free_pixmap(connection_, pixmap_);
    }
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
    shmdt(memory_);
  }
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

private:
  xcb_connection_t* connection_;
  void* memory_;
  xcb_shm_seg_t segment_;
  xcb_pixmap_t pixmap_;
};

// Attaches `bytes` of fresh shared memory to the server; null memory if it cannot. Waits for the
// server's answer, which only a new segment costs: at start and when the window changes size.
// The server must be allowed to write, or it refuses to make a pixmap of the segment; it never
// draws on that pixmap, though.
std::pair<void*, xcb_shm_seg_t> AttachSegment(xcb_connection_t* connection, std::size_t bytes) {
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    return {nullptr, 0};
  }
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return {nullptr, 0};
  }
  // As for the heap's pixels: huge pages spare the tick a TLB miss per pixel, where the kernel
  // offers them for shared memory (transparent_hugepage/shmem_enabled); only advice.
  madvise(memory, bytes, MADV_HUGEPAGE);
  const xcb_shm_seg_t segment = xcb_generate_id(connection);
  const auto error = Own(xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<std::uint32_t>(id), 0)));
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    shmdt(memory);
    return {nullptr, 0};
  }
  return {memory, segment};
}

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0; xcb_screen_next(&screens)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem != 0; xcb_depth_next(&depths)) {
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0; xcb_visualtype_next(&visuals)) {
        if (visuals.data->visual_id == id) {
          return visuals.data;
        }
      }
    }
  }
  return nullptr;
}

// Whether a pixmap of `depth` holds exactly what the canvas holds: one 32-bit little-endian
// word per pixel, 0xAARRGGBB.
bool PixelsMatch(const xcb_setup_t* setup, std::uint8_t depth, const xcb_visualtype_t& visual) {
  if ((depth != 24 && depth != 32) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
      std::endian::native != std::endian::little) {
    return false;
  }
  if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR || visual.red_mask != 0xFF0000U || visual.green_mask != 0xFF00U ||
      visual.blue_mask != 0xFFU) {
    return false;
  }
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0; xcb_format_next(&formats)) {
    if (formats.data->depth == depth) {
      return formats.data->bits_per_pixel == 32;
    }
  }
  return false;
}

} // namespace

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::Create(QWidget& window) {
  if (qGuiApp == nullptr || qGuiApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr) {
    return nullptr;
  }
  return Create(static_cast<xcb_window_t>(window.winId()));
}

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::Create(xcb_window_t id) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) {
    return nullptr;
  }
  xcb_connection_t* connection = x11->connection();
  // A request of an extension the server lacks would break the connection: ask first.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) {
    return nullptr;
  }
  const auto shm = Own(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  if (!shm || shm->shared_pixmaps == 0) {
    return nullptr;
  }
  const auto geometry = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  const auto attributes =
      Own(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
  if (!geometry || !attributes) {
    return nullptr;
  }
  const xcb_visualtype_t* visual = FindVisual(xcb_get_setup(connection), attributes->visual);
  if (visual == nullptr || !PixelsMatch(xcb_get_setup(connection), geometry->depth, *visual)) {
    return nullptr;
  }
  // A server on another machine cannot attach our memory; better to learn that now.
  const auto [probe, segment] = AttachSegment(connection, 4096);
  if (probe == nullptr) {
    return nullptr;
  }
  xcb_shm_detach(connection, segment);
  shmdt(probe);
  return std::unique_ptr<X11ShmPresenter>(new X11ShmPresenter(connection, id, geometry->depth));
}

X11ShmPresenter::X11ShmPresenter(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth)
    : connection_(connection), window_(window), depth_(depth), gc_(xcb_generate_id(connection)),
      // The longest request, in 4-byte units, less SetClipRectangles' 12-byte head, in 8-byte rectangles.
      mostClipRects_((std::size_t{xcb_get_maximum_request_length(connection)} * 4 - 12) / sizeof(xcb_rectangle_t)) {
  // Copies from a pixmap never lack source pixels, and with exposures on, each one would also
  // bring back an event.
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

X11ShmPresenter::~X11ShmPresenter() {
  xcb_free_gc(connection_, gc_);
  xcb_flush(connection_);
}

void X11ShmPresenter::Adopt(raster::PixelSurface& surface) { surface.MoveTo(this, kTileShift); }

raster::PixelBuffer X11ShmPresenter::Allocate(int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  width_ = width;
  height_ = height;
  pixmap_ = 0;
  if (count == 0) {
    return raster::PixelBuffer();
  }
  const auto [memory, segment] = AttachSegment(connection_, count * sizeof(std::uint32_t));
  const int tile = 1 << kTileShift;
  const auto columns = static_cast<std::size_t>((width + tile - 1) / tile);
  const auto rows = static_cast<std::size_t>((height + tile - 1) / tile);
  // A push never allocates: room for the most runs a drain can bring.
  rects_.reserve((columns + 1) / 2 * rows);
  if (memory == nullptr) {
    // Out of shared memory after all: the picture is kept, and Qt's painting takes over.
    CannotShow();
    return raster::PixelBuffer(count, 0);
  }
  pixmap_ = xcb_generate_id(connection_);
  xcb_shm_create_pixmap(connection_, pixmap_, window_, static_cast<std::uint16_t>(width),
                        static_cast<std::uint16_t>(height), depth_, segment, 0);
  return raster::PixelBuffer(static_cast<std::uint32_t*>(memory), count,
                     std::make_unique<Segment>(connection_, memory, segment, pixmap_));
}

void X11ShmPresenter::CopyRects(int x1, int y1, int x2, int y2) {
  if (pixmap_ == 0 || rects_.empty() || x1 >= x2 || y1 >= y2) {
    return;
  }
  if (rects_.size() <= mostClipRects_) {
    xcb_set_clip_rectangles(connection_, XCB_CLIP_ORDERING_YX_BANDED, gc_, 0, 0,
                            static_cast<std::uint32_t>(rects_.size()), rects_.data());
  } else {
    // More rectangles than one request can carry (a scattered change all over a large window):
    // the bounding box whole, which the pixmap holds just as well.
    const std::uint32_t noClip = XCB_NONE;
    xcb_change_gc(connection_, gc_, XCB_GC_CLIP_MASK, &noClip);
  }
  const auto x = static_cast<std::int16_t>(x1);
  const auto y = static_cast<std::int16_t>(y1);
  xcb_copy_area(connection_, pixmap_, window_, gc_, x, y, x, y, static_cast<std::uint16_t>(x2 - x1),
                static_cast<std::uint16_t>(y2 - y1));
  xcb_flush(connection_);
}

void X11ShmPresenter::Present(raster::PixelSurface& surface) {
  raster::DirtyTiles& dirty = surface.Dirty();
  if (dirty.Empty()) {
    return;
  }
  rects_.clear();
  int x1 = INT_MAX;
  int y1 = INT_MAX;
  int x2 = INT_MIN;
  int y2 = INT_MIN;
  std::uint64_t pixels = 0;
  // Row runs of tiles come top to bottom, left to right, all runs of a row of tiles the same
  // height: the YX-banded order the server can clip by without sorting.
  dirty.Drain([&](int x, int y, int w, int h) {
    rects_.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h)});
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x + w);
    y2 = std::max(y2, y + h);
    pixels += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  });
  raster::PixelSurface::FinishWrites();
  CopyRects(x1, y1, x2, y2);
  Count(pixels);
}

void X11ShmPresenter::Expose(const raster::PixelSurface&, const QRegion& area) {
  raster::PixelSurface::FinishWrites();
  // A region's rectangles are kept YX-banded too.
  const QRegion visible = area.intersected(QRect(0, 0, width_, height_));
  rects_.clear();
  for (const QRect& r : visible) {
    rects_.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                      static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
  }
  const QRect box = visible.boundingRect();
  CopyRects(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
}

} // namespace platform
