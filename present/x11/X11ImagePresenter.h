#pragma once

#include "present/Presenter.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// The way to an X11 window when the server cannot share the canvas's memory as a pixmap of that
// window's format: a server without MIT-SHM, one on another machine, or a window whose pixels
// are not the canvas's 32-bit xRGB (16-bit colour, another byte order). The changed areas are
// converted into the window's own pixel format and sent with PutImage, one request a run of
// tiles. Any true-colour window can be shown this way.
class X11ImagePresenter final : public Presenter {
public:
  // Null unless the window is true colour, in a pixel format of 16, 24 or 32 bits.
  static std::unique_ptr<X11ImagePresenter> Create(xcb_window_t window);
  ~X11ImagePresenter() override;

  void Adopt(raster::PixelSurface& surface) override;
  void Present(raster::PixelSurface& surface) override;
  void Expose(const raster::PixelSurface& surface, const QRegion& area) override;

  // Where a channel's 8 bits land in a pixel of the window's format.
  struct Channel {
    int shift = 0; // of the mask's lowest bit
    int bits = 0;  // in the mask
  };

private:
  X11ImagePresenter(xcb_connection_t* connection, xcb_window_t window, const xcb_setup_t* setup, std::uint8_t depth,
                    const xcb_format_t& format, const xcb_visualtype_t& visual);
  // Sends [x, x + w) x [y, y + h) of the surface, in as many requests as its size needs.
  void Put(const raster::PixelSurface& surface, int x, int y, int w, int h);

  static constexpr int kTileShift = 3; // 8 px tiles: few pixels sent, few requests
  static constexpr int kJoinGap = 16;  // px: a request costs about what this many pixels do

  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_gcontext_t gc_;
  std::uint8_t depth_;
  int bytesPerPixel_;
  int scanlinePad_; // bits
  bool serverLittleEndian_;
  // The pixel value of each 8-bit level of red, green and blue, to OR together.
  std::array<std::uint32_t, 256> red_{};
  std::array<std::uint32_t, 256> green_{};
  std::array<std::uint32_t, 256> blue_{};
  // One request's image: sized once, so a push allocates nothing.
  std::vector<std::uint8_t> image_;
};

} // namespace platform
