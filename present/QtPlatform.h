#pragma once

namespace platform {

// The window-system platform Qt is going to pick, read from the environment as Qt reads it:
// the one asked for in QT_QPA_PLATFORM, or else Wayland in a Wayland session and X11 outside
// one. For the checks that must be made before Qt starts, and must agree on what it will use.
enum class QtPlatform { X11, Wayland, Other };
QtPlatform QtPlatformToCome();

} // namespace platform
