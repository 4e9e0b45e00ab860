#include "e2e/XSession.h"

#include "e2e/Leftovers.h"
#include "e2e/XClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

constexpr auto kServerStartTimeout = 30s;
constexpr auto kWindowManagerStartTimeout = 30s;

std::map<std::string, std::string> BaseEnvironment(const TempDir& dir) {
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"HOME", dir.Path()},     {"XDG_RUNTIME_DIR", dir.File("runtime")},
      {"XDG_CONFIG_HOME", dir.File("config")},  {"XDG_CACHE_HOME", dir.File("cache")}, {"LANG", "C.UTF-8"}};
  // A sanitizer build of the program reads its settings from these.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      env[name] = value;
    }
  }
  return env;
}

// Reads the display number Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd, Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      throw std::runtime_error("Xvfb did not report a display in time");
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) {
      continue;
    }
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      throw std::runtime_error("Xvfb ended without reporting a display");
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

// A user namespace of its own, in which the process may have the IPC namespace it asks for.
const std::vector<std::string> kPrivateIpc = {"unshare", "--user", "--map-root-user", "--ipc", "--"};

bool SuiteWithoutSharedMemory() {
  const char* value = std::getenv("TREVAN_E2E_WITHOUT_MIT_SHM");
  return value != nullptr && std::string(value) == "1";
}

} // namespace

std::string Name(WindowManager manager) { return manager == WindowManager::I3 ? "i3" : manager == WindowManager::None ? "no window manager" : "openbox"; }

XSession::XSession(int width, int height, ServerMemory memory, WindowManager manager,
                   const std::vector<Monitor>& monitors)
    : memory_(memory == ServerMemory::Shared && SuiteWithoutSharedMemory() ? ServerMemory::WithoutMitShm : memory),
      manager_(manager) {
  mkdir(dir_.File("runtime").c_str(), 0700);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  ChildProcess::Options server;
  server.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"};
  if (memory_ == ServerMemory::WithoutMitShm) {
    server.argv.insert(server.argv.end(), {"-extension", "MIT-SHM"});
  }
  if (memory_ == ServerMemory::ApartFromClients) {
    // System V segments are per IPC namespace: the server sees none of its clients', only the
    // strangers' made before it starts, each large enough for a pixmap the size of the screen.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::string> prefix = kPrivateIpc;
    prefix.insert(prefix.end(), {TREVAN_STRANGERS_SEGMENTS, std::to_string(kStrangersSegments), std::to_string(bytes)});
    server.argv.insert(server.argv.begin(), prefix.begin(), prefix.end());
  }
  server.env = BaseEnvironment(dir_);
  server.env[kSessionPart] = "server";
  server.stderrPath = dir_.File("xvfb.log");
  server.keepFds = {fds[1]};
  server_ = std::make_unique<ChildProcess>(server);
  close(fds[1]);
  try {
    display_ = ":" + ReadDisplayNumber(fds[0], kServerStartTimeout);
  } catch (const std::runtime_error& error) {
    close(fds[0]);
    throw std::runtime_error(std::string(error.what()) + "\n" + Logs());
  }
  close(fds[0]);
  SetMonitors(monitors);
  if (manager_ == WindowManager::None) {
    census_ = std::make_unique<ProcessCensus>(display_);
    return;
  }

  if (manager_ == WindowManager::I3) {
    // Debian's default configuration, bar and all, as the session's own: with none there, that
    // configuration starts a wizard that takes the keyboard to offer to write one.
    mkdir(dir_.File("config").c_str(), 0700);
    mkdir(dir_.File("config/i3").c_str(), 0700);
    std::ofstream(dir_.File("config/i3/config")) << ReadFile("/etc/i3/config");
  }
  ChildProcess::Options wm;
  wm.argv = manager_ == WindowManager::I3 ? std::vector<std::string>{"i3"} : std::vector<std::string>{"openbox", "--sm-disable"};
  wm.env = ClientEnvironment();
  wm.env[kSessionPart] = "window-manager";
  wm.stdoutPath = dir_.File("wm.log");
  wm.stderrPath = dir_.File("wm.err");
  windowManager_ = std::make_unique<ChildProcess>(wm);
  XClient client(display_);
  const auto deadline = Clock::now() + kWindowManagerStartTimeout;
  while (!client.WindowManagerCheck()) {
    if (Clock::now() > deadline || !windowManager_->Running()) {
      throw std::runtime_error(Name(manager_) + " did not take over the display\n" + Logs());
    }
    std::this_thread::sleep_for(20ms);
  }
  AwaitWindowManagerLoop(client);
  census_ = std::make_unique<ProcessCensus>(display_);
}

// Xvfb has one output, "screen", and a monitor of its own over it all. The primary monitor takes
// that output, which retires the server's own monitor; the others are made without one.
void XSession::SetMonitors(const std::vector<Monitor>& monitors) {
  // A size in millimetres at 96 dots per inch, as xrandr wants one beside the pixels.
  const auto size = [](int px) { return std::to_string(px) + "/" + std::to_string(px * 254 / 960); };
  for (const Monitor& monitor : monitors) {
    ChildProcess::Options xrandr;
    xrandr.argv = {"xrandr", "--setmonitor", (monitor.primary ? "*" : "") + monitor.name,
                   size(monitor.area.width) + "x" + size(monitor.area.height) + "+" + std::to_string(monitor.area.x) +
                       "+" + std::to_string(monitor.area.y),
                   monitor.primary ? "screen" : "none"};
    xrandr.env = ClientEnvironment();
    xrandr.stdoutPath = dir_.File("xrandr.log");
    xrandr.stderrPath = dir_.File("xrandr.err");
    ChildProcess child(xrandr);
    const auto status = child.WaitFor(30s);
    if (!status || !status->exited || status->code != 0) {
      throw std::runtime_error("xrandr --setmonitor " + monitor.name + " failed (" +
                               (status ? status->Describe() : std::string("no answer in 30 s")) +
                               "): " + ReadFile(dir_.File("xrandr.err")));
    }
  }
}

// openbox names itself on the root before its start-up is over. A map request that comes in
// that time can be read into openbox's own queue and left there while it sleeps until some
// later event: the program's window would stay unmapped on an otherwise idle desktop. So the
// desktop is ready once openbox has framed and shown a window of ours, and has let it go again;
// while we wait, touching the root wakes it should our request be the one left waiting.
void XSession::AwaitWindowManagerLoop(XClient& client) {
  const auto deadline = Clock::now() + kWindowManagerStartTimeout;
  const auto await = [&](const char* what, auto&& done) {
    while (!done()) {
      if (Clock::now() > deadline || !windowManager_->Running()) {
        throw std::runtime_error(Name(manager_) + " did not " + what + " within " +
                                 std::to_string(kWindowManagerStartTimeout.count()) + " s\n" + Logs());
      }
      client.TouchRoot();
      std::this_thread::sleep_for(10ms);
    }
  };
  const WindowId probe = client.RequestMap({0, 0, 1, 1});
  await("show a window it was asked to map", [&] { return client.Viewable(probe); });
  client.DestroyWindow(probe);
  await("let go of a window that was destroyed", [&] {
    const auto clients = client.ClientList();
    return std::find(clients.begin(), clients.end(), probe) == clients.end();
  });
}

XSession::~XSession() {
  // Whatever the case started on this display has ended by now; the server still runs, so
  // that a process which would end with it shows here.
  census_->ExpectNoneLeft("the case ended");
  // The window manager first, so that it does not see its server vanish.
  windowManager_.reset();
  server_.reset();
}

std::map<std::string, std::string> XSession::ClientEnvironment() const {
  auto env = BaseEnvironment(dir_);
  env["DISPLAY"] = display_;
  return env;
}

std::vector<std::string> XSession::ClientCommand(std::vector<std::string> argv) const {
  if (memory_ == ServerMemory::ApartFromClients) {
    argv.insert(argv.begin(), kPrivateIpc.begin(), kPrivateIpc.end());
  }
  return argv;
}

std::string XSession::PrivateNamespaces() {
  static const std::string why = [] {
    const TempDir dir;
    ChildProcess::Options probe;
    probe.argv = kPrivateIpc;
    probe.argv.push_back("true");
    probe.env = BaseEnvironment(dir);
    probe.stderrPath = dir.File("unshare.err");
    ChildProcess child(probe);
    const auto status = child.WaitFor(10s);
    if (status && status->exited && status->code == 0) {
      return std::string();
    }
    return "this kernel gives an unprivileged process no user and IPC namespaces of its own (" +
           (status ? status->Describe() : std::string("no answer")) + "): " + ReadFile(dir.File("unshare.err"));
  }();
  return why;
}

void XSession::KillServer(int signal) {
  server_->Signal(signal);
  server_->WaitFor(10s);
}

std::string XSession::Logs() const {
  return "--- Xvfb:\n" + ReadFile(dir_.File("xvfb.log")) + "--- " + Name(manager_) + ":\n" + ReadFile(dir_.File("wm.err"));
}

} // namespace e2e
