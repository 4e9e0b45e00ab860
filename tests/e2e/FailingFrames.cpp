// Test code only, preloaded into the program (LD_PRELOAD): with TREVAN_TEST_FAILING_FRAMES=1
// the memory of the program's own Wayland frames cannot be had beyond the one-pixel frame its
// presenter is chosen by, as when a system refuses a picture that large. Every other file keeps
// whatever size it is given.

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr off_t kOnePixel = 4; // bytes

bool Failing() {
  const char* value = std::getenv("TREVAN_TEST_FAILING_FRAMES");
  return value != nullptr && std::string_view(value) == "1";
}

// The descriptor is a frame of ours: the memory file named after them, a memfd
// ("/memfd:trevan-wayland-frame") or a file on huge pages ("/trevan-wayland-frame (deleted)").
bool IsFrame(int fd) {
  char target[256];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  const std::string_view path(target, length > 0 ? static_cast<std::size_t>(length) : 0U);
  return path.starts_with("/memfd:trevan-wayland-frame") || path.starts_with("/trevan-wayland-frame");
}

} // namespace

extern "C" int ftruncate(int fd, off_t length) {
  static auto* real = reinterpret_cast<int (*)(int, off_t)>(dlsym(RTLD_NEXT, "ftruncate"));
  if (length > kOnePixel && Failing() && IsFrame(fd)) {
    errno = ENOMEM;
    return -1;
  }
  return real(fd, length);
}
