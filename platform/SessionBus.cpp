#include "platform/SessionBus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Where libdbus finds a session bus before it thinks of starting one: the address in the
// environment (even an empty one, which then fails without starting anything), or the user's
// own bus, a socket of theirs named "bus" in XDG_RUNTIME_DIR (systemd's user session, or
// dbus-user-session).
bool SessionBusNamed() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') {
    return false;
  }
  struct stat bus {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode) &&
         bus.st_uid == ::getuid();
}

// A socket address that cannot be connected to, whatever the machine: /dev/null is no socket.
// libdbus, and GLib's D-Bus should a platform theme bring it in, give up on it at once.
constexpr const char* kNoBus = "unix:path=/dev/null";

} // namespace

void KeepToTheSessionBusThereIs() {
  if (!SessionBusNamed()) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
  }
}

} // namespace platform
