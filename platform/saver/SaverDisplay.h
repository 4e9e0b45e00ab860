#pragma once

#include <optional>
#include <string>

namespace platform {

// Where a screen saver's start draws: on an X11 window (TargetWindow), or on the background of
// a Wayland desktop (LayerTarget).
enum class SaverDisplay { X11Window, WaylandBackground };

// For the ways of starting that draw on a window not the form's: `option` names the one the user
// chose, `root` says it is --root, `output` is what --output named (empty: nothing). --root
// draws on the background of a Wayland desktop under a Wayland compositor (WAYLAND_DISPLAY),
// unless a screen saver gave a window of its own (XSCREENSAVER_WINDOW): a rootless XWayland
// beside the compositor has a root window that is never seen, so its DISPLAY does not count.
// Everything else draws on X11. Has Qt connect to that window system whatever the session would
// prefer. Says why in one line on stderr, `program` being the program's name, and returns
// nothing when there is no X11 display for X11, or when an output is named where --root draws
// on X11. Call it before the application is initialised.
std::optional<SaverDisplay> UseSaverDisplay(const char* program, const char* option, bool root, const std::string& output);

} // namespace platform
