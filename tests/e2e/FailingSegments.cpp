// Test code only, preloaded into the program (LD_PRELOAD) where the test cannot have an IPC
// namespace of its own to lower kernel.shmmax in: System V segments larger than the number in
// the file TREVAN_TEST_SEGMENT_LIMIT names are refused as the kernel refuses them (EINVAL). No
// file, no limit, so the test can lower it while the program runs.

#include <dlfcn.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

extern "C" int shmget(key_t key, std::size_t size, int flags) {
  static auto* real = reinterpret_cast<int (*)(key_t, std::size_t, int)>(dlsym(RTLD_NEXT, "shmget"));
  if (const char* path = std::getenv("TREVAN_TEST_SEGMENT_LIMIT")) {
    std::size_t limit = 0;
    if (std::ifstream file(path); file >> limit && size > limit) {
      errno = EINVAL;
      return -1;
    }
  }
  return real(key, size, flags);
}
