#include "present/wayland/QtConnection.h"

#include <QGuiApplication>
#include <QString>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

namespace platform {

wl_display* QtWaylandDisplay() {
  if (qGuiApp == nullptr || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return nullptr;
  }
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native != nullptr ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

wl_registry* RegistryOnQueue(wl_display* display, wl_event_queue* queue) {
  // A wrapper of the display, on our queue, so that the registry is made on it without a moment
  // on Qt's queue, where Qt's thread could take its first events.
  auto* ours = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (ours == nullptr) {
    return nullptr;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ours), queue);
  wl_registry* registry = wl_display_get_registry(ours);
  wl_proxy_wrapper_destroy(ours);
  return registry;
}

} // namespace platform
