#pragma once

#include "raster/PixelBuffer.h"
#include "present/Presenter.h"

#include <xcb/xcb.h>

#include <memory>
#include <vector>

class QWidget;

namespace platform {

// The canvas lives in memory shared with the X server (MIT-SHM), which knows it as a pixmap.
// A push is then one request that clips to the changed tiles and one that copies their bounding
// box from the pixmap onto the window, on Qt's own connection: no copy into Qt's store, no
// image sent over the socket, no round trip. Tiles are 4 px, since a clip rectangle costs the
// server little and every pixel left out is one it need not copy.
//
// The server reads the pixmap while it carries out the copy, a moment after the flush, and the
// next tick writes into the same memory 20 ms later. Should the server ever lag that far behind,
// part of a copy shows the next tick's pixels early; those are marked again and copied with the
// next push, so the screen never keeps a wrong pixel. Waiting for the server instead would cost
// a round trip every frame.
class X11ShmPresenter final : public Presenter, private raster::PixelMemory {
public:
  // Null unless the window can be shown this way: Qt on X11, a server with MIT-SHM shared
  // pixmaps that reads our memory (a display on another machine cannot; one in another IPC
  // namespace can only through a file descriptor), and a window of 32-bit xRGB pixels in the
  // byte order of this machine.
  static std::unique_ptr<X11ShmPresenter> Create(QWidget& window);
  // The same for any window on Qt's display, another program's included.
  static std::unique_ptr<X11ShmPresenter> Create(xcb_window_t window);
  ~X11ShmPresenter() override;

  void Adopt(raster::PixelSurface& surface) override;
  void Present(raster::PixelSurface& surface) override;
  void Expose(const raster::PixelSurface& surface, const QRegion& area) override;

private:
  X11ShmPresenter(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth, bool descriptors);
  raster::PixelBuffer Allocate(int width, int height) override;
  // Copies the bounding box of rects_ from the pixmap, clipped to rects_ (YX-banded).
  void CopyRects(int x1, int y1, int x2, int y2);

  static constexpr int kTileShift = 2; // 4 px tiles

  xcb_connection_t* connection_;
  xcb_window_t window_;
  std::uint8_t depth_;
  bool descriptors_; // memory goes to the server by file descriptor, not by System V id
  xcb_gcontext_t gc_;
  std::size_t mostClipRects_;
  xcb_pixmap_t pixmap_ = 0; // over the surface's current pixels; 0 if they are not shared
  int width_ = 0;
  int height_ = 0;
  std::vector<xcb_rectangle_t> rects_;
};

} // namespace platform
