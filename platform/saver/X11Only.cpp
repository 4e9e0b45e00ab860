/*
 * Checks DISPLAY, then points Qt at xcb; a failed check leaves the environment as it was.
 */
#include "platform/saver/X11Only.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

bool UseX11Only(const char* program, const char* option) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "%s: %s draws on an X11 window and needs an X11 display, but DISPLAY is not set\n",
                 program, option);
    return false;
  }
  // The 1 replaces a value already set.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

} // namespace platform
