#pragma once

namespace platform {

// Qt before 6.8 decides once, as the first window shows, whether it may draw title bars of its
// own, and to decide it loads its OpenGL support: Mesa's EGL and, without a graphics card, the
// whole of LLVM, some 45 MB of the program's 85 MB, for a program that never draws with OpenGL.
// Nothing short of that OpenGL support will do for it: the decision asks Qt's one client
// buffer integration (wayland-egl), and that one is made of EGL. Told that it must draw none
// (QT_WAYLAND_DISABLE_WINDOWDECORATION), Qt loads nothing. So it is told so on every compositor:
// where the compositor draws title bars itself (xdg-decoration), which Qt asks it to whenever it
// can, Qt's own would never be used; elsewhere (weston, GNOME) the message boxes, which need
// one, draw a title bar of their own (BoxTitleBar, drawn as Qt's is). Qt 6.8 decides without
// OpenGL (under weston on Debian 13 it draws its own title bars and loads no Mesa), so from 6.8
// on nothing is done here and Qt draws them.
//
// Qt reads the variable from a thread of its own once it runs, so it is set here, before the Qt
// application object exists, from a look at the compositor's globals over a connection of our
// own; nothing at all where Qt will not use Wayland, or has no need of it (6.8 on), or where
// the user has set the variable, to have Qt draw title bars (0) or no title bars at all (1).
class QtTitleBarCheck {
public:
  QtTitleBarCheck();
  QtTitleBarCheck(const QtTitleBarCheck&) = delete;
  QtTitleBarCheck& operator=(const QtTitleBarCheck&) = delete;

  // Whether a window that wants a title bar must draw its own: Qt was told to draw none and the
  // compositor draws none either. False until a check has run.
  static bool TitleBarsAreOurs();
};

} // namespace platform
