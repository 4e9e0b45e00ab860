/*
 * Picks the Wayland background or an X11 window from the environment, then sets QT_QPA_PLATFORM to
 * match, directly or through UseX11Only.
 */
#include "platform/saver/SaverDisplay.h"

#include "platform/saver/X11Only.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

} // namespace

std::optional<SaverDisplay> UseSaverDisplay(const char* program, const char* option, bool root, const std::string& output) {
  if (root && IsSet("WAYLAND_DISPLAY") && !IsSet("XSCREENSAVER_WINDOW")) {
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    return SaverDisplay::WaylandBackground;
  }
  // From here on only X11 is left, so a named output is refused before UseX11Only can change the
  // environment.
  if (!output.empty()) {
    std::fprintf(stderr, "%s: --output picks the Wayland output --root draws on, but here --root draws on an X11 window\n",
                 program);
    return std::nullopt;
  }
  if (!UseX11Only(program, option)) {
    return std::nullopt;
  }
  return SaverDisplay::X11Window;
}

} // namespace platform
