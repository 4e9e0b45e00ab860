#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform {

// xcb hands every reply and error over to be freed with free().
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

// Qt's own connection to the X server; null where Qt does not run on X11 (Xcb.cpp).
xcb_connection_t* QtX11Connection();

// How `window` holds its pixels: its depth and the description of its visual (on any of the
// server's screens); no visual if the window is gone or its visual is unknown (Xcb.cpp).
struct WindowPixels {
  std::uint8_t depth = 0;
  const xcb_visualtype_t* visual = nullptr;
};
WindowPixels PixelsOf(xcb_connection_t* connection, xcb_window_t window);

// How the server lays out a pixmap (and an image) of `depth`; null if it has no such depth.
inline const xcb_format_t* FindFormat(const xcb_setup_t* setup, std::uint8_t depth) {
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0; xcb_format_next(&formats)) {
    if (formats.data->depth == depth) {
      return formats.data;
    }
  }
  return nullptr;
}

// The description of visual `id` on any of the server's screens; null if it has none.
inline const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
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

} // namespace platform
