/*
 * Shows the canvas in an X11 window by converting its pixels on the CPU and sending them as images
 * through the connection. Create turns down windows the conversion cannot serve, and the
 * constructor builds one lookup table a channel and a buffer for one request. Present sends the
 * dirty areas and Expose the uncovered ones, both through Put, which cuts a rectangle into bands
 * that fit the buffer and refills it for each.
 */
#include "present/x11/X11ImagePresenter.h"

#include "present/x11/Xcb.h"
#include "raster/PixelSurface.h"

#include <QRegion>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace platform {
namespace {

// PutImage's head is 24 bytes; an image much larger than this only delays the next request.
constexpr std::size_t kMostImageBytes = 256 * 1024;

X11ImagePresenter::Channel ChannelOf(std::uint32_t mask) {
  // An empty mask would count 32 trailing zeros, and Fill would then shift by the full width of
  // the type, which is undefined.
  if (mask == 0) {
    return {};
  }
  return {std::countr_zero(mask), std::popcount(mask)};
}

// Level 0..255 scaled to the channel's bits and put in place, rounded to nearest.
void Fill(std::array<std::uint32_t, 256>& table, X11ImagePresenter::Channel channel) {
  // Shifting by 32 is undefined too, hence the separate case for a full mask.
  const std::uint32_t most = channel.bits >= 32 ? 0xFFFFFFFFU : (std::uint32_t{1} << channel.bits) - 1U;
  for (std::uint32_t level = 0; level < 256; ++level) {
    // For 5 bits, level 128 gives (128 * 31 + 127) / 255 = 16, and level 255 gives exactly 31. The
    // product is 64-bit because a wide channel would overflow 32.
    const auto scaled = static_cast<std::uint32_t>((std::uint64_t{level} * most + 127U) / 255U);
    table[level] = scaled << channel.shift;
  }
}

} // namespace

std::unique_ptr<X11ImagePresenter> X11ImagePresenter::Create(xcb_window_t window) {
  xcb_connection_t* connection = QtX11Connection();
  if (connection == nullptr) {
    return nullptr;
  }
  const WindowPixels pixels = PixelsOf(connection, window);
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_visualtype_t* visual = pixels.visual;
  const xcb_format_t* format = FindFormat(setup, pixels.depth);
  // The tables need channel masks, which a palette visual does not offer, and Put writes whole
  // bytes.
  if (visual == nullptr || format == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
      (format->bits_per_pixel != 16 && format->bits_per_pixel != 24 && format->bits_per_pixel != 32)) {
    return nullptr;
  }
  return std::unique_ptr<X11ImagePresenter>(
      new X11ImagePresenter(connection, window, setup, pixels.depth, *format, *visual));
}

X11ImagePresenter::X11ImagePresenter(xcb_connection_t* connection, xcb_window_t window, const xcb_setup_t* setup,
                                     std::uint8_t depth, const xcb_format_t& format, const xcb_visualtype_t& visual)
    : connection_(connection), window_(window), gc_(xcb_generate_id(connection)), depth_(depth),
      bytesPerPixel_(format.bits_per_pixel / 8), scanlinePad_(format.scanline_pad),
      serverLittleEndian_(setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) {
  Fill(red_, ChannelOf(visual.red_mask));
  Fill(green_, ChannelOf(visual.green_mask));
  Fill(blue_, ChannelOf(visual.blue_mask));
  // The limit is counted in units of 4 bytes: 65535 of them leave 262116 for the image, just under
  // kMostImageBytes.
  const std::size_t most = std::size_t{xcb_get_maximum_request_length(connection)} * 4 - 24;
  image_.resize(std::min(most, kMostImageBytes));
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

X11ImagePresenter::~X11ImagePresenter() {
  xcb_free_gc(connection_, gc_);
  xcb_flush(connection_);
}

void X11ImagePresenter::Adopt(raster::PixelSurface& surface) { surface.MoveTo(nullptr, kTileShift); }

void X11ImagePresenter::Put(const raster::PixelSurface& surface, int x, int y, int w, int h) {
  const int pad = std::max(scanlinePad_, 8);
  // Rows are padded to the server's unit: 5 pixels of 16 bits are 80 bits, which a pad of 32 makes
  // 96, or 12 bytes.
  const auto stride = static_cast<std::size_t>((w * bytesPerPixel_ * 8 + pad - 1) / pad * pad / 8);
  if (w <= 0 || h <= 0 || stride > image_.size()) {
    // A row wider than one request can carry: in narrower pieces.
    if (w > 1 && h > 0) {
      // The second piece takes the odd pixel, so a width of 5 splits into 2 and 3 with no gap.
      Put(surface, x, y, w / 2, h);
      Put(surface, x + w / 2, y, w - w / 2, h);
    }
    return;
  }
  // At least 1, since the stride fits the buffer; at 0 the loop below would never advance. With
  // 262116 bytes and a stride of 7680 it is 34.
  const int rowsPerRequest = static_cast<int>(image_.size() / stride);
  const std::uint32_t* bits = surface.Bits();
  const auto width = static_cast<std::size_t>(surface.Width());
  for (int top = y; top < y + h; top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, y + h - top);
    for (int row = 0; row < rows; ++row) {
      const std::uint32_t* from = bits + static_cast<std::size_t>(top + row) * width + static_cast<std::size_t>(x);
      std::uint8_t* to = image_.data() + static_cast<std::size_t>(row) * stride;
      for (int i = 0; i < w; ++i) {
        const std::uint32_t rgb = from[i];
        const std::uint32_t pixel = red_[(rgb >> 16U) & 0xFFU] | green_[(rgb >> 8U) & 0xFFU] | blue_[rgb & 0xFFU];
        for (int b = 0; b < bytesPerPixel_; ++b) {
          // For 2 bytes the shifts run 0, 8 on a little-endian server and 8, 0 on a big-endian
          // one, whatever this machine's own order.
          const int shift = 8 * (serverLittleEndian_ ? b : bytesPerPixel_ - 1 - b);
          *to++ = static_cast<std::uint8_t>(pixel >> static_cast<unsigned>(shift));
        }
      }
    }
    // xcb has copied or written out the image when this returns, so the next band can reuse the
    // buffer.
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(w),
                  static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(x), static_cast<std::int16_t>(top), 0,
                  depth_, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(rows)), image_.data());
  }
}

void X11ImagePresenter::Present(raster::PixelSurface& surface) {
  raster::DirtyTiles& dirty = surface.Dirty();
  if (dirty.Empty()) {
    return;
  }
  raster::PixelSurface::FinishWrites();
  std::uint64_t pixels = 0;
  dirty.DrainJoined(kJoinGap, [&](int x, int y, int w, int h) {
    Put(surface, x, y, w, h);
    pixels += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  });
  xcb_flush(connection_);
  Count(pixels);
}

void X11ImagePresenter::Expose(const raster::PixelSurface& surface, const QRegion& area) {
  raster::PixelSurface::FinishWrites();
  // Put checks no bounds, so the area is clipped to the surface first. The dirty tiles stay as
  // they are for the next Present.
  for (const QRect& r : area.intersected(QRect(0, 0, surface.Width(), surface.Height()))) {
    Put(surface, r.x(), r.y(), r.width(), r.height());
  }
  xcb_flush(connection_);
}

} // namespace platform
