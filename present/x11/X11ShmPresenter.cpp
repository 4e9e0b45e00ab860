#include "present/x11/X11ShmPresenter.h"

#include "present/x11/X11SharedSegment.h"
#include "present/x11/Xcb.h"
#include "raster/PixelSurface.h"

#include <QRegion>
#include <QWidget>

#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <ctime>
#include <cstdlib>

namespace platform {
namespace {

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
  const xcb_format_t* format = FindFormat(setup, depth);
  return format != nullptr && format->bits_per_pixel == 32;
}

} // namespace

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::Create(QWidget& window) {
  if (QtX11Connection() == nullptr) {
    return nullptr;
  }
  return Create(static_cast<xcb_window_t>(window.winId()));
}

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::Create(xcb_window_t id) {
  xcb_connection_t* connection = QtX11Connection();
  if (connection == nullptr) {
    return nullptr;
  }
  const auto shm = X11SharedSegment::QueryVersion(connection);
  if (!shm || shm->shared_pixmaps == 0) {
    return nullptr;
  }
  const WindowPixels pixels = PixelsOf(connection, id);
  if (pixels.visual == nullptr || !PixelsMatch(xcb_get_setup(connection), pixels.depth, *pixels.visual)) {
    return nullptr;
  }
  // A server on another machine cannot attach our memory, and one in another IPC namespace may
  // attach a stranger's under our System V id: better to learn either now, from a small probe.
  const bool descriptors = X11SharedSegment::TakesDescriptors(connection, *shm);
  if (X11SharedSegment::Probe(connection, id, pixels.depth, descriptors) != X11SharedSegment::Proof::Ours) {
    return nullptr;
  }
  return std::unique_ptr<X11ShmPresenter>(new X11ShmPresenter(connection, id, pixels.depth, descriptors));
}

X11ShmPresenter::X11ShmPresenter(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth,
                                 bool descriptors)
    : connection_(connection), window_(window), depth_(depth), descriptors_(descriptors), gc_(xcb_generate_id(connection)),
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
  const int tile = 1 << kTileShift;
  const auto columns = static_cast<std::size_t>((width + tile - 1) / tile);
  const auto rows = static_cast<std::size_t>((height + tile - 1) / tile);
  // A push never allocates: room for the most runs a drain can bring.
  rects_.reserve((columns + 1) / 2 * rows);
  auto segment = X11SharedSegment::Attach(connection_, count * sizeof(std::uint32_t), descriptors_);
  if (!segment || !segment->MakeProvenPixmap(window_, depth_, width, height)) {
    // Out of shared memory after all, or (by id) the server no longer reads ours: the picture
    // is kept, and Qt\'s painting takes over.
    CannotShow();
    return raster::PixelBuffer(count, 0);
  }
  pixmap_ = segment->Pixmap();
  std::uint32_t* pixels = segment->Pixels();
  return raster::PixelBuffer(pixels, count, std::move(segment));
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
  const auto start = std::chrono::steady_clock::now();
  const auto cpuStart = ThreadCpuTime();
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
  CountTime(std::chrono::steady_clock::now() - start, ThreadCpuTime() - cpuStart);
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
