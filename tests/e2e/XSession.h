#pragma once

#include "e2e/ChildProcess.h"

#include <map>
#include <memory>
#include <string>

namespace e2e {

class XClient;

// A private X desktop: Xvfb on a display number it picks itself (-displayfd), and openbox, a
// small window manager that frames windows and honours the full-screen state as desktops do.
// Both are stopped when the session goes, whatever the test did.
//
// How the server can share memory with its clients. Without MIT-SHM, or for the whole suite
// when TREVAN_E2E_WITHOUT_MIT_SHM=1 is set (as CTest's second run of it does), the server lacks
// the extension; with its own IPC namespace it has it but cannot attach the memory of clients,
// as a display on another machine cannot. Either way the program must show itself without
// sharing memory with the server.
enum class ServerMemory { Shared, WithoutMitShm, ApartFromClients };

// Whether a window manager runs on the server, or it is the bare server a screen saver may
// draw on alone.
enum class WindowManager { Openbox, None };

class XSession {
public:
  XSession(int width, int height, ServerMemory memory = ServerMemory::Shared,
           WindowManager windowManager = WindowManager::Openbox);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& Display() const { return display_; }
  // Whether a client can show itself from memory shared with this server.
  bool SharedMemory() const { return memory_ == ServerMemory::Shared; }
  // The environment of a desktop client: this display and nothing of the test runner's own.
  std::map<std::string, std::string> ClientEnvironment() const;
  const TempDir& Dir() const { return dir_; }

  // The X server dies under its clients.
  void KillServer(int signal);
  // What the server and the window manager said, for a failure report.
  std::string Logs() const;

private:
  void AwaitWindowManagerLoop(XClient& client);

  TempDir dir_;
  ServerMemory memory_;
  std::string display_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
};

} // namespace e2e
