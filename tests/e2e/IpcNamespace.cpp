/*
 * Moves the calling process into new user and IPC namespaces through unshare and /proc, and reads
 * another process's mappings there.
 */
#include "e2e/IpcNamespace.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace e2e {
namespace {

bool WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // Closing flushes the text, so a write the kernel refuses shows in the stream's state.
  out.close();
  return static_cast<bool>(out);
}

} // namespace

std::string EnterIpcNamespaceOfOurOwn() {
  // Read before unshare: until the maps are written, the new namespace shows the overflow ids
  // instead.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWIPC) != 0) {
    return std::string("unshare: ") + std::strerror(errno);
  }
  // Without privilege, the kernel accepts gid_map only after setgroups is denied.
  if (!WriteProcFile("/proc/self/setgroups", "deny") ||
      !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    return "cannot map this user into its namespace";
  }
  return "";
}

bool LimitSharedSegments(std::size_t bytes) { return WriteProcFile("/proc/sys/kernel/shmmax", std::to_string(bytes)); }

bool MapsSharedSegment(long pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // Linux lists System V segments as /SYSV plus the key in hex.
    if (line.find("/SYSV") != std::string::npos) {
      return true;
    }
  }
  return false;
}

} // namespace e2e
