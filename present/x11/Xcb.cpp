#include "present/x11/Xcb.h"

#include <QGuiApplication>

namespace platform {

xcb_connection_t* QtX11Connection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace platform
