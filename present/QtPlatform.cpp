/*
 * Answers from the environment as it stands at the call, so a later change to QT_QPA_PLATFORM is
 * not seen.
 */
#include "present/QtPlatform.h"

#include <cstdlib>
#include <string_view>

namespace platform {

QtPlatform QtPlatformToCome() {
  if (const char* asked = std::getenv("QT_QPA_PLATFORM"); asked != nullptr && *asked != '\0') {
    const std::string_view platform(asked);
    // Only the start is compared: "wayland-egl" gives Wayland, and a list such as "xcb;wayland"
    // gives X11 by its first entry.
    return platform.starts_with("xcb") ? QtPlatform::X11
           : platform.starts_with("wayland") ? QtPlatform::Wayland
                                             : QtPlatform::Other;
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const bool waylandSession =
      (wayland != nullptr && *wayland != '\0') || (session != nullptr && std::string_view(session) == "wayland");
  return waylandSession ? QtPlatform::Wayland : QtPlatform::X11;
}

} // namespace platform
