#include "present/x11/QtSharedMemoryCheck.h"

#include "present/QtPlatform.h"
#include "present/x11/X11SharedSegment.h"
#include "present/x11/Xcb.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {

// Whether Qt is going to use X11 here. Connecting to the X server of a Wayland session could
// start Xwayland for nothing.
bool QtWillUseX11() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0' && QtPlatformToCome() == QtPlatform::X11;
}

const xcb_screen_t* Screen(const xcb_setup_t* setup, int number) {
  auto screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < number && screens.rem != 0; ++i) {
    xcb_screen_next(&screens);
  }
  return screens.rem != 0 ? screens.data : nullptr;
}

bool ThirtyTwoBitsAPixel(const xcb_setup_t* setup, std::uint8_t depth) {
  const xcb_format_t* format = FindFormat(setup, depth);
  return format != nullptr && format->bits_per_pixel == 32;
}

// Whether Qt's painting is to hand its memory to the server by System V id: the server has
// MIT-SHM and takes no file descriptors. Given descriptors, Qt has the server make the memory and
// send it over: nothing to mix up, and no System V limit to meet. Shared pixmaps play no part:
// Qt only ever puts images from its segments.
bool QtHandsOverIds(xcb_connection_t* connection) {
  const auto version = X11SharedSegment::QueryVersion(connection);
  return version && !X11SharedSegment::TakesDescriptors(connection, *version);
}

// Whether the system gives a System V segment as large as a window over the whole screen. Qt
// asks for one for each window it paints and, refused (a small kernel.shmmax), sends that
// window's pixels over the socket after all, but says so on stderr at every new size.
bool ScreenfulSegmentsCanBeHad(const xcb_screen_t& screen) {
  // Qt's images of a screen of at least 15 bits have 4 bytes a pixel at most.
  const std::size_t bytes = std::size_t{screen.width_in_pixels} * screen.height_in_pixels * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    return false;
  }
  shmctl(id, IPC_RMID, nullptr);
  return true;
}

// Whether the server holds a segment under the id of one of ours that is not ours.
bool ServerSeesStrangersSegments(xcb_connection_t* connection, const xcb_screen_t& screen) {
  if (!ThirtyTwoBitsAPixel(xcb_get_setup(connection), screen.root_depth)) {
    return false;
  }
  // A server that cannot attach the probe at all (on another machine) refuses Qt's too, and Qt
  // copes with that itself.
  return X11SharedSegment::Probe(connection, screen.root, screen.root_depth, false, X11SharedSegment::Use::ImagePuts) ==
         X11SharedSegment::Proof::NotOurs;
}

} // namespace

QtSharedMemoryCheck::QtSharedMemoryCheck() {
  if (std::getenv("QT_XCB_NO_MITSHM") != nullptr || !QtWillUseX11()) {
    return;
  }
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  // A display that cannot be reached is Qt's to report, as it would be anyway.
  if (xcb_connection_has_error(connection_) != 0 || !QtHandsOverIds(connection_)) {
    return;
  }
  const xcb_screen_t* screen = Screen(xcb_get_setup(connection_), screenNumber);
  if (screen != nullptr && (!ScreenfulSegmentsCanBeHad(*screen) || ServerSeesStrangersSegments(connection_, *screen))) {
    setenv("QT_XCB_NO_MITSHM", "1", 1);
  }
}

QtSharedMemoryCheck::~QtSharedMemoryCheck() {
  if (connection_ != nullptr) {
    xcb_disconnect(connection_);
  }
}

} // namespace platform
