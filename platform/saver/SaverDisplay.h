#pragma once

namespace platform {

// Whether --root, asked for in this session, draws on the background of a Wayland desktop
// rather than on an X11 window: under a Wayland compositor (WAYLAND_DISPLAY), unless a screen
// saver gave a window of its own (XSCREENSAVER_WINDOW). A rootless XWayland beside the
// compositor has a root window that is never seen, so its DISPLAY does not count.
bool RootIsWaylandBackground();

// Has Qt connect to the Wayland compositor whatever the session would prefer. Call it before
// the application is initialised.
void UseWaylandOnly();

} // namespace platform
