#pragma once

#include "e2e/ChildProcess.h"
#include "e2e/XClient.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

class ProcessCensus;
class XClient;

// A private X desktop: Xvfb on a display number it picks itself (-displayfd), and a window
// manager: openbox, a small one that frames windows and honours the full-screen state as desktops
// do, or i3, a tiling one with its bar, in Debian's default configuration. Both are stopped when
// the session goes, whatever the test did.
//
// How the server can share memory with its clients. Without MIT-SHM, or for the whole suite
// when TREVAN_E2E_WITHOUT_MIT_SHM=1 is set (as CTest's second run of it does), the server lacks
// the extension, and the program must show itself without sharing memory with the server.
// Apart from clients, the server runs in an IPC namespace of its own that holds strangers'
// segments, all bytes 0x80, under the very System V ids the program's segments get in another
// fresh namespace, where ClientCommand starts it (a container with the X socket mounted in):
// a segment reaches such a server by file descriptor only, and an id names a stranger's.
// Both namespaces come with a user namespace of their own, so no privilege is needed; where the
// kernel refuses that, PrivateNamespaces() says why.
enum class ServerMemory { Shared, WithoutMitShm, ApartFromClients };

// Which window manager runs on the server, or none: the bare server a screen saver may draw on
// alone.
enum class WindowManager { Openbox, I3, None };
std::string Name(WindowManager manager);

// One monitor of a desktop that spreads the server's one screen over several, as RandR 1.5 lets
// a user describe them (`xrandr --setmonitor`): where it lies and whether it is the primary one.
struct Monitor {
  std::string name;
  Rect area;
  bool primary = false;
};

class XSession {
public:
  // With `monitors`, the screen is divided into them before the window manager starts.
  XSession(int width, int height, ServerMemory memory = ServerMemory::Shared,
           WindowManager manager = WindowManager::Openbox, const std::vector<Monitor>& monitors = {});
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& Display() const { return display_; }
  // Whether a client can show itself from memory shared with this server (apart from clients,
  // only by file descriptor).
  bool SharedMemory() const { return memory_ != ServerMemory::WithoutMitShm; }
  // The environment of a desktop client: this display and nothing of the test runner's own.
  std::map<std::string, std::string> ClientEnvironment() const;
  // `argv` as this session's clients are started: apart from clients, in a fresh IPC namespace.
  std::vector<std::string> ClientCommand(std::vector<std::string> argv) const;
  // Empty if an unprivileged process may have user and IPC namespaces of its own here, else why
  // not.
  static std::string PrivateNamespaces();
  // How many strangers' segments the server holds apart from clients, and the bytes of each.
  static constexpr int kStrangersSegments = 8;
  const TempDir& Dir() const { return dir_; }

  // The X server dies under its clients. When the session ends, whatever was started on it
  // since it came up must have ended too, or the case fails (see ProcessCensus).
  void KillServer(int signal);
  // What the server and the window manager said, for a failure report.
  std::string Logs() const;

private:
  void SetMonitors(const std::vector<Monitor>& monitors);
  void AwaitWindowManagerLoop(XClient& client);

  TempDir dir_;
  ServerMemory memory_;
  WindowManager manager_;
  std::string display_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<ProcessCensus> census_;
};

} // namespace e2e
