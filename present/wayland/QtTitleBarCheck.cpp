#include "present/wayland/QtTitleBarCheck.h"

#include "present/QtPlatform.h"

#include <QtGlobal>

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
namespace {

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
    *static_cast<bool*>(data) = true;
  }
}
void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

// Whether the compositor draws the title bars of windows that ask it to.
bool CompositorDrawsTitleBars() {
  wl_display* display = wl_display_connect(nullptr);
  // A compositor that cannot be reached is Qt's to report, as it would be anyway.
  if (display == nullptr) {
    return false;
  }
  bool draws = false;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener kListener{&OnGlobal, &OnGlobalRemoved};
  wl_registry_add_listener(registry, &kListener, &draws);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && draws;
}

} // namespace
#endif

namespace {
bool titleBarsAreOurs = false;
} // namespace

QtTitleBarCheck::QtTitleBarCheck() {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  if (std::getenv("QT_WAYLAND_DISABLE_WINDOWDECORATION") == nullptr && QtPlatformToCome() == QtPlatform::Wayland) {
    titleBarsAreOurs = !CompositorDrawsTitleBars();
    setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 1);
  }
#endif
}

bool QtTitleBarCheck::TitleBarsAreOurs() { return titleBarsAreOurs; }

} // namespace platform
