#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Xlib's macros (None, Status, Bool...) stay out of the tests: only this file's .cpp sees them.
struct _XDisplay;

namespace e2e {

using WindowId = unsigned long;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const Rect&) const = default;
};
std::string ToString(const Rect& rect);

// What the screen shows, read back from the server: 0xRRGGBB per pixel.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
  // Writes a PPM beside the test, for a person to look at when a check fails.
  void Save(const std::string& path) const;
};

// A screen colour as a failure message shows it: "#rrggbb".
std::string Hex(std::uint32_t rgb);

// The window manager's borders around a client: left, right, top, bottom.
struct FrameExtents {
  long left = 0;
  long right = 0;
  long top = 0;
  long bottom = 0;
};

struct CursorImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  bool ShowsAnything() const; // any pixel not fully transparent
};

struct Icon {
  long width = 0;
  long height = 0;
  std::vector<std::uint32_t> argb;
};

// One connection to the X server, as a separate client: it reads what any task-bar, window
// manager or screenshot tool can read, and types and moves the pointer through XTest.
class XClient {
public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  int ScreenWidth() const;
  int ScreenHeight() const;
  WindowId Root() const;

  // Managed top-level windows, as the window manager lists them (_NET_CLIENT_LIST).
  std::vector<WindowId> ClientList();
  // Viewable top-level windows of a process: managed clients and unmanaged (override-redirect)
  // windows, each carrying the _NET_WM_PID of that process.
  std::vector<WindowId> VisibleWindowsOf(long pid);
  bool Viewable(WindowId window);
  std::optional<long> Pid(WindowId window);
  std::optional<WindowId> WindowManagerCheck();

  // The client area in root coordinates; empty once the window is gone.
  std::optional<Rect> Geometry(WindowId window);
  // The window manager's frame: the root's child that holds the client.
  std::optional<Rect> FrameGeometry(WindowId window);
  FrameExtents Extents(WindowId window);

  std::optional<std::string> Utf8Property(WindowId window, const std::string& name);
  std::vector<std::string> AtomListProperty(WindowId window, const std::string& name);
  std::vector<long> CardinalProperty(WindowId window, const std::string& name);
  std::vector<Icon> Icons(WindowId window);

  Screenshot Capture();
  Screenshot Capture(const Rect& area);

  // Real input, as the server's XTest extension generates it.
  void TapKey(const std::string& keysymName);
  void MovePointer(int x, int y);
  CursorImage CurrentCursor();
  WindowId FocusedWindow();
  // Whether the keyboard focus lies on the window or inside it.
  bool HasFocus(WindowId window);
  // Puts the keyboard focus on the window behind the window manager's back, as `xdotool
  // windowfocus` does, or as a window manager may leave it.
  void SetInputFocus(WindowId window);

  // Asks the window to close the way a window manager does: WM_PROTOCOLS / WM_DELETE_WINDOW.
  void SendDeleteWindow(WindowId window);
  // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a task-bar does.
  void RequestCloseWindow(WindowId window);
  // Asks the window manager to minimise the window (WM_CHANGE_STATE to IconicState), as a
  // task-bar or `xdotool windowminimize` does.
  void RequestIconify(WindowId window);
  // Asks the window manager to take the window out of full screen (_NET_WM_STATE), as a
  // task-bar's menu does.
  void RequestLeaveFullScreen(WindowId window);
  // Asks for the window to take this size, as any client may; the window manager decides.
  void RequestResize(WindowId window, int width, int height);
  // The window the window manager calls active (_NET_ACTIVE_WINDOW).
  std::optional<WindowId> ActiveWindow();

  // From now on, counts the times the window is unmapped; Unmaps reads the count so far.
  void WatchMapping(WindowId window);
  int Unmaps(WindowId window);

  // An unmanaged window of this client above everything else, filled with one colour.
  WindowId MapCover(const Rect& area, std::uint32_t rgb);
  // An ordinary top-level window of this client, asked to be shown: it appears when the
  // window manager maps it, as any program's window does.
  WindowId RequestMap(const Rect& area);
  // Changes a property of the root window, which any window manager watches: an event that
  // wakes it, whatever it sleeps on.
  void TouchRoot();
  // Sets a property of type WINDOW on a window, as a desktop names its virtual root
  // (__SWM_VROOT) on the window it draws its background in.
  void SetWindowProperty(WindowId window, const std::string& name, WindowId value);
  // Gives a window of this client a new size, as its program would.
  void ResizeWindow(WindowId window, int width, int height);
  void DestroyWindow(WindowId window);

  void Sync();

private:
  void SendToWindowManager(WindowId window, const char* type, long first, long second);
  unsigned long Atom(const std::string& name);
  std::vector<unsigned char> Property(WindowId window, const std::string& name, unsigned long type, int& format,
                                      unsigned long& count);

  _XDisplay* display_ = nullptr;
  std::vector<std::pair<WindowId, int>> unmaps_;
};

} // namespace e2e
