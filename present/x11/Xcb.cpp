/*
 * Reads a window's depth and visual in two blocking round trips, and finds the X connection that
 * Qt holds.
 */
#include "present/x11/Xcb.h"

#include <QGuiApplication>

namespace platform {

WindowPixels PixelsOf(xcb_connection_t* connection, xcb_window_t window) {
  const auto geometry = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  const auto attributes =
      Own(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  if (!geometry || !attributes) {
    return {};
  }
  // The visual points into the connection's own setup data: not to be freed, and valid only while
  // the connection lives.
  return {geometry->depth, FindVisual(xcb_get_setup(connection), attributes->visual)};
}

xcb_connection_t* QtX11Connection() {
  // qGuiApp is null while no application object exists.
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace platform
