#pragma once

namespace platform {

// Qt before 6.8 decides once, as the first window shows, whether it may draw title bars of its
// own, and to decide it loads its OpenGL support: Mesa's EGL and, without a graphics card, the
// whole of LLVM, some 45 MB of the program's 85 MB, for a program that never draws with OpenGL.
// Where the compositor draws title bars itself (xdg-decoration), which Qt asks it to whenever
// it can, Qt's own are never used; told so (QT_WAYLAND_DISABLE_WINDOWDECORATION), Qt loads
// nothing. Elsewhere (weston, GNOME) the message boxes need Qt's title bars, and the memory is
// the price of them.
//
// Qt reads the variable from a thread of its own once it runs, so it is set here, before the Qt
// application object exists, from a look at the compositor's globals over a connection of our
// own; nothing at all where Qt will not use Wayland, or has no need of it (6.8 on).
class QtTitleBarCheck {
public:
  QtTitleBarCheck();
  QtTitleBarCheck(const QtTitleBarCheck&) = delete;
  QtTitleBarCheck& operator=(const QtTitleBarCheck&) = delete;
};

} // namespace platform
