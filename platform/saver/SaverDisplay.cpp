#include "platform/saver/SaverDisplay.h"

#include <cstdlib>

namespace platform {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

} // namespace

bool RootIsWaylandBackground() { return IsSet("WAYLAND_DISPLAY") && !IsSet("XSCREENSAVER_WINDOW"); }

void UseWaylandOnly() { setenv("QT_QPA_PLATFORM", "wayland", 1); }

} // namespace platform
