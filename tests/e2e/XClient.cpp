/*
 * Gives the tests an Xlib client that reads the screen, windows and properties, sends keys,
 * pointer moves and requests, and creates small windows of its own. Property reads go through
 * Property, which hands back raw bytes; CardinalProperty turns these into longs, from which the
 * atom, icon, client list, pid and active window readers build their answers. Windows may vanish
 * between two requests, so X errors are swallowed and show up as failed calls, empty optionals or
 * empty lists. Requests that change something end in XSync, so the server has processed them on
 * return, though other programs may not have reacted yet. Those syncs pass False to keep queued
 * events, because Unmaps later counts from that same queue.
 */
#include "e2e/XClient.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// Windows come and go while the suite looks at them (a box closing, a program ending); a
// request about a window that has just gone is an answer, not a reason to end the test binary,
// which is what Xlib's default handler would do.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

// A 1280 by 720 rectangle at the origin gives "1280x720+0+0"; a negative offset keeps its sign
// after the plus, as in "+-5".
std::string ToString(const Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

// The width pads but does not cut: 0xFF becomes "#0000ff", while a value above 0xFFFFFF would
// print more than six digits.
std::string Hex(std::uint32_t rgb) {
  std::ostringstream text;
  text << "#" << std::hex << std::setfill('0') << std::setw(6) << rgb;
  return text.str();
}

void Screenshot::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (const std::uint32_t rgb : pixels) {
    // Shifting puts red, green and blue out in the order PPM wants, whatever the byte order of
    // this machine: 0x112233 is written as 11 22 33.
    const char bytes[3] = {static_cast<char>((rgb >> 16U) & 0xFFU), static_cast<char>((rgb >> 8U) & 0xFFU),
                           static_cast<char>(rgb & 0xFFU)};
    out.write(bytes, 3);
  }
}

// Alpha is the top byte, so 0x00FFFFFF counts as invisible and 0x01000000 as visible. An image
// without pixels shows nothing.
bool CursorImage::ShowsAnything() const {
  for (const std::uint32_t pixel : argb) {
    if ((pixel >> 24U) != 0U) {
      return true;
    }
  }
  return false;
}

XClient::XClient(const std::string& display) {
  // The handler belongs to the whole process, not to one connection, so it also covers other Xlib
  // connections in the test binary.
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) {
    throw std::runtime_error("cannot connect to X display " + display);
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XTest extension");
  }
  if (!XFixesQueryExtension(display_, &event, &error)) {
    throw std::runtime_error("the X server has no XFixes extension");
  }
  // XFixes expects a client to announce the version it speaks before using other requests such as
  // the cursor image one. The two variables go in as the version wanted and come back as the
  // server's answer, which is not looked at.
  major = 4;
  minor = 0;
  XFixesQueryVersion(display_, &major, &minor);
}

XClient::~XClient() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

int XClient::ScreenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XClient::ScreenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }
WindowId XClient::Root() const { return DefaultRootWindow(display_); }

// False creates the atom when the server does not know the name yet, so asking for a property
// nobody has set still works and simply finds nothing.
unsigned long XClient::Atom(const std::string& name) { return XInternAtom(display_, name.c_str(), False); }

// Callers must look at format before using the bytes: it stays 0 when the property is missing or
// the request fails. The count is in items, not bytes.
std::vector<unsigned char> XClient::Property(WindowId window, const std::string& name, unsigned long type, int& format,
                                             unsigned long& count) {
  ::Atom actualType = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Cleared first because a failed request may leave the outputs untouched, and callers take 0 to
  // mean there is nothing to read.
  format = 0;
  count = 0;
  // The length limit is in 32-bit units, so 1 << 24 allows up to 64 MiB, enough for large icon
  // lists to arrive in one request.
  if (XGetWindowProperty(display_, window, Atom(name), 0, 1L << 24, False, type, &actualType, &format, &count, &after,
                         &data) != Success ||
      data == nullptr) {
    return {};
  }
  // Format 32 items come as C longs, whatever their size on this machine.
  const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  // Three format 32 items take 24 bytes where a long has 8 bytes. The copy lets Xlib's buffer be
  // freed here, so callers own nothing from Xlib.
  std::vector<unsigned char> bytes(data, data + count * itemSize);
  XFree(data);
  return bytes;
}

// Accepts any property type as long as items are 32 bits wide, which is why it also serves atom
// and window lists. Formats 8 and 16 give an empty list, the same as a missing property.
std::vector<long> XClient::CardinalProperty(WindowId window, const std::string& name) {
  int format = 0;
  unsigned long count = 0;
  const auto bytes = Property(window, name, AnyPropertyType, format, count);
  std::vector<long> values(format == 32 ? count : 0);
  if (!values.empty()) {
    std::memcpy(values.data(), bytes.data(), count * sizeof(long));
  }
  return values;
}

std::optional<std::string> XClient::Utf8Property(WindowId window, const std::string& name) {
  int format = 0;
  unsigned long count = 0;
  const auto bytes = Property(window, name, Atom("UTF8_STRING"), format, count);
  if (format != 8) {
    return std::nullopt;
  }
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> XClient::AtomListProperty(WindowId window, const std::string& name) {
  std::vector<std::string> names;
  for (const long atom : CardinalProperty(window, name)) {
    // An atom the server does not know yields null instead of a name, and is skipped. The returned
    // text belongs to the caller and needs XFree.
    char* text = XGetAtomName(display_, static_cast<::Atom>(atom));
    if (text != nullptr) {
      names.emplace_back(text);
      XFree(text);
    }
  }
  return names;
}

// The property is a run of entries, each a width, a height and then width times height pixels. The
// data 2, 1, a, b, 1, 1, c gives a 2x1 icon with a and b, moves on to index 4, then gives a 1x1
// icon with c and ends at 7.
std::vector<Icon> XClient::Icons(WindowId window) {
  const std::vector<long> data = CardinalProperty(window, "_NET_WM_ICON");
  std::vector<Icon> icons;
  std::size_t at = 0;
  while (at + 2 <= data.size()) {
    Icon icon;
    icon.width = data[at];
    icon.height = data[at + 1];
    at += 2;
    // Without a usable size the start of the next entry cannot be found, so reading stops and
    // keeps the icons gathered so far.
    if (icon.width <= 0 || icon.height <= 0) {
      break;
    }
    const auto size = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
    if (data.size() - at < size) {
      // A truncated entry is no icon: report what was whole before it.
      break;
    }
    for (std::size_t i = 0; i < size; ++i) {
      // Pixels arrive one per long; the cast keeps the low 32 bits, which hold the ARGB value.
      icon.argb.push_back(static_cast<std::uint32_t>(data[at + i]));
    }
    at += size;
    icons.push_back(std::move(icon));
  }
  return icons;
}

std::vector<WindowId> XClient::ClientList() {
  std::vector<WindowId> windows;
  for (const long window : CardinalProperty(Root(), "_NET_CLIENT_LIST")) {
    windows.push_back(static_cast<WindowId>(window));
  }
  return windows;
}

std::optional<WindowId> XClient::WindowManagerCheck() {
  const std::vector<long> check = CardinalProperty(Root(), "_NET_SUPPORTING_WM_CHECK");
  if (check.empty()) {
    return std::nullopt;
  }
  return static_cast<WindowId>(check.front());
}

// True when the window and all its ancestors are mapped; stacking order plays no part. A window
// that is gone counts as not viewable.
bool XClient::Viewable(WindowId window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::optional<long> XClient::Pid(WindowId window) {
  const std::vector<long> pid = CardinalProperty(window, "_NET_WM_PID");
  if (pid.empty()) {
    return std::nullopt;
  }
  return pid.front();
}

// Gathers candidates from the client list and from two levels of the window tree, then keeps those
// with the right pid that are viewable. Frames and helper windows may enter the candidates, since
// the last loop sorts them out.
std::vector<WindowId> XClient::VisibleWindowsOf(long pid) {
  std::vector<WindowId> candidates = ClientList();
  // Unmanaged (override-redirect) windows are children of the root; and a window manager may be
  // late to list a client it has framed already (i3 is, with a full-screen one), so the windows
  // inside the root's children count too.
  const auto childrenOf = [this](WindowId parentWindow) {
    std::vector<WindowId> result;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, parentWindow, &root, &parent, &children, &count) != 0 && children != nullptr) {
      result.assign(children, children + count);
      XFree(children);
    }
    return result;
  };
  for (const WindowId child : childrenOf(Root())) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, child, &attributes) != 0 && attributes.override_redirect) {
      candidates.push_back(child);
    }
    for (const WindowId client : childrenOf(child)) {
      // A listed client normally turns up again inside its frame; without this check it would be
      // returned twice.
      if (std::find(candidates.begin(), candidates.end(), client) == candidates.end()) {
        candidates.push_back(client);
      }
    }
  }
  std::vector<WindowId> windows;
  for (const WindowId window : candidates) {
    // A window without a pid gives an empty optional, which never equals a number, so it drops out
    // here.
    if (Pid(window) == pid && Viewable(window)) {
      windows.push_back(window);
    }
  }
  return windows;
}

std::optional<Rect> XClient::Geometry(WindowId window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  ::Window child = 0;
  // The attributes give a position relative to the parent, which is the frame for a managed
  // window, so the client's own origin is translated to the root instead. A client at 4,24 in a
  // borderless frame at 100,100 comes out at 104,124.
  if (XTranslateCoordinates(display_, window, Root(), 0, 0, &x, &y, &child) == 0) {
    return std::nullopt;
  }
  return Rect{x, y, attributes.width, attributes.height};
}

// Climbs from the window until the parent is the root. A window with no frame is its own answer,
// and the root itself or a window that vanishes on the way gives nothing.
std::optional<Rect> XClient::FrameGeometry(WindowId window) {
  ::Window current = window;
  for (;;) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, current, &root, &parent, &children, &count) == 0) {
      return std::nullopt;
    }
    if (children != nullptr) {
      XFree(children);
    }
    if (parent == root) {
      break;
    }
    current = parent;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, current, &attributes) == 0) {
    return std::nullopt;
  }
  // X measures the position at the outer corner of the border but the size without it, so the
  // border is added on both sides: 800 wide with a border of 2 gives 804.
  return Rect{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
              attributes.height + 2 * attributes.border_width};
}

// The four values come in the order of the struct's fields. Anything but four gives zeros, so a
// missing property looks the same as a window without borders.
FrameExtents XClient::Extents(WindowId window) {
  const std::vector<long> e = CardinalProperty(window, "_NET_FRAME_EXTENTS");
  if (e.size() != 4) {
    return {};
  }
  return {e[0], e[1], e[2], e[3]};
}

Screenshot XClient::Capture() { return Capture(Rect{0, 0, ScreenWidth(), ScreenHeight()}); }

Screenshot XClient::Capture(const Rect& area) {
  // The area must lie within the screen; otherwise the server refuses, the ignored error leaves a
  // null image, and the exception below reports the area.
  XImage* image = XGetImage(display_, Root(), area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    throw std::runtime_error("XGetImage failed for " + ToString(area));
  }
  Screenshot shot;
  shot.width = area.width;
  shot.height = area.height;
  shot.pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  // When the server's layout already matches 0xRRGGBB in 32 bits, rows are copied whole, which is
  // much faster than asking XGetPixel for each pixel.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000UL &&
                      image->green_mask == 0xFF00UL && image->blue_mask == 0xFFUL;
  for (int y = 0; y < area.height; ++y) {
    std::uint32_t* row = shot.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width);
    if (direct) {
      // Copied row by row because the image may pad its lines, so bytes_per_line need not equal
      // width times 4.
      std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                  static_cast<std::size_t>(area.width) * 4);
      for (int x = 0; x < area.width; ++x) {
        // The top byte carries no colour and its content is not defined; clearing it lets pixels
        // compare equal to plain colour values.
        row[x] &= 0xFFFFFFU;
      }
    } else {
      for (int x = 0; x < area.width; ++x) {
        row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFU;
      }
    }
  }
  XDestroyImage(image);
  return shot;
}

// Presses and releases the physical key that carries the keysym, with no modifier held. The key
// goes to whatever has the focus, so the caller must see to that first.
void XClient::TapKey(const std::string& keysymName) {
  const KeySym keysym = XStringToKeysym(keysymName.c_str());
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (keysym == NoSymbol || code == 0) {
    throw std::runtime_error("no key for " + keysymName);
  }
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

void XClient::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

CursorImage XClient::CurrentCursor() {
  CursorImage result;
  XFixesCursorImage* image = XFixesGetCursorImage(display_);
  if (image == nullptr) {
    return result;
  }
  result.width = image->width;
  result.height = image->height;
  const std::size_t size = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
  for (std::size_t i = 0; i < size; ++i) {
    // Xlib stores each 32-bit pixel in an unsigned long, so pixels are converted one at a time
    // rather than copied as a block.
    result.argb.push_back(static_cast<std::uint32_t>(image->pixels[i]));
  }
  XFree(image);
  return result;
}

// The result need not be a real window: X also reports 0 for no focus and PointerRoot when the
// focus follows the pointer.
WindowId XClient::FocusedWindow() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

void XClient::SetInputFocus(WindowId window) {
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

// Walks up from the focused window, so focus on a child of the window counts too. The comparison
// comes before the root check, so asking about the root itself also works.
bool XClient::HasFocus(WindowId window) {
  ::Window current = FocusedWindow();
  while (current != 0 && current != PointerRoot) {
    if (current == window) {
      return true;
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, current, &root, &parent, &children, &count) == 0) {
      return false;
    }
    if (children != nullptr) {
      XFree(children);
    }
    if (current == root) {
      return false;
    }
    current = parent;
  }
  return false;
}

void XClient::SendDeleteWindow(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Atom("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(Atom("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // so the window manager has no part in it.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

// A request about a window to the window manager, sent to the root as EWMH and ICCCM ask.
void XClient::SendToWindowManager(WindowId window, const char* type, long first, long second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Atom(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  // A window manager selects substructure redirection on the root, so these masks are what make
  // the message reach it.
  XSendEvent(display_, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
}

void XClient::RequestCloseWindow(WindowId window) {
  SendToWindowManager(window, "_NET_CLOSE_WINDOW", CurrentTime, 2); // 2: from a pager or task-bar
}

void XClient::RequestIconify(WindowId window) { SendToWindowManager(window, "WM_CHANGE_STATE", IconicState, 0); }

void XClient::RequestLeaveFullScreen(WindowId window) {
  SendToWindowManager(window, "_NET_WM_STATE", 0, static_cast<long>(Atom("_NET_WM_STATE_FULLSCREEN"))); // 0: remove
}

void XClient::RequestResize(WindowId window, int width, int height) {
  // The same Xlib call as in ResizeWindow. For a managed window the server turns it into a request
  // to the window manager; an override-redirect window is resized directly.
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

std::optional<WindowId> XClient::ActiveWindow() {
  const std::vector<long> active = CardinalProperty(Root(), "_NET_ACTIVE_WINDOW");
  // The property may exist and hold 0, meaning no window is active; both cases give an empty
  // result.
  if (active.empty() || active.front() == 0) {
    return std::nullopt;
  }
  return static_cast<WindowId>(active.front());
}

void XClient::WatchMapping(WindowId window) {
  XSelectInput(display_, window, StructureNotifyMask);
  XSync(display_, False);
  // Call this before the action to be counted. Watching the same window again does not restart its
  // count, since Unmaps answers from the first entry.
  unmaps_.emplace_back(window, 0);
}

int XClient::Unmaps(WindowId window) {
  // A round trip brings the events the server has already sent into the local queue, where the
  // check below finds them.
  XSync(display_, False);
  XEvent event{};
  // Takes out unmap events for all watched windows, not just the one asked about, and stores them
  // in the entries; otherwise another window's events would be lost. Other event types stay
  // queued.
  while (XCheckTypedEvent(display_, UnmapNotify, &event)) {
    for (auto& [watched, count] : unmaps_) {
      count += event.xunmap.window == watched ? 1 : 0;
    }
  }
  for (const auto& [watched, count] : unmaps_) {
    if (watched == window) {
      return count;
    }
  }
  // A window that was never watched reports 0, just like one that has not been unmapped.
  return 0;
}

WindowId XClient::MapCover(const Rect& area, std::uint32_t rgb) {
  XSetWindowAttributes attributes{};
  // Keeps the window manager from framing, placing or delaying the window, so it is mapped by the
  // time the sync returns.
  attributes.override_redirect = True;
  attributes.background_pixel = rgb; // the default visual is 24-bit TrueColor: the pixel is the colour
  const ::Window window =
      XCreateWindow(display_, Root(), area.x, area.y, static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                    0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, window);
  XSync(display_, False);
  return window;
}

// Returning does not mean the window is on screen: a window manager may map it later, so callers
// have to wait for it to become viewable.
WindowId XClient::RequestMap(const Rect& area) {
  const ::Window window = XCreateSimpleWindow(display_, Root(), area.x, area.y, static_cast<unsigned>(area.width),
                                              static_cast<unsigned>(area.height), 0, 0, 0);
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

void XClient::TouchRoot() {
  const unsigned char nothing = 0;
  // X sends a property event even when the new value equals the old one, so repeated calls keep
  // producing events.
  XChangeProperty(display_, Root(), Atom("_TREVAN_E2E_TOUCH"), Atom("CARDINAL"), 8, PropModeReplace, &nothing, 1);
  XSync(display_, False);
}

void XClient::SetWindowProperty(WindowId window, const std::string& name, WindowId value) {
  // Format 32 data is handed to Xlib as longs, which is the size of a Window, so the address of
  // the local value can be passed directly.
  const ::Window data = value;
  XChangeProperty(display_, window, Atom(name), Atom("WINDOW"), 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&data), 1);
  XSync(display_, False);
}

void XClient::ResizeWindow(WindowId window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

void XClient::DestroyWindow(WindowId window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void XClient::Sync() { XSync(display_, False); }

} // namespace e2e
