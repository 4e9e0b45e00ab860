#pragma once

struct xcb_connection_t;

namespace platform {

// Qt's own painting on X11 hands its pixels to the server through MIT-SHM, by System V id
// where the server takes no file descriptors, without ever checking that the server reads its
// memory under that id. A server in another IPC namespace (a container with the X socket
// mounted in) may hold a stranger's segment under the same id, and the window would show that
// instead. So where Qt would hand over ids, a probe of ours must first come back through the
// server unchanged, put from our memory as Qt puts its images; otherwise Qt is told to send its
// pixels over the socket (QT_XCB_NO_MITSHM, which Qt reads as it connects: this runs before the
// Qt application object exists). It is told the same where the system refuses a segment the
// size of the screen (a small kernel.shmmax): Qt would copy its pixels over the socket anyway,
// after a warning on stderr for every window size it is refused.
//
// A connection of its own and a few round trips; nothing at all where Qt will not use X11. The
// connection is held until the check goes, which is to be after Qt has connected: a server that
// resets once its last client has left (Xvfb or Xorg without -noreset, with the program its only
// client) would otherwise reset between the two, and Qt would find no display.
class QtSharedMemoryCheck {
public:
  QtSharedMemoryCheck();
  ~QtSharedMemoryCheck();
  QtSharedMemoryCheck(const QtSharedMemoryCheck&) = delete;
  QtSharedMemoryCheck& operator=(const QtSharedMemoryCheck&) = delete;

private:
  xcb_connection_t* connection_ = nullptr;
};

} // namespace platform
