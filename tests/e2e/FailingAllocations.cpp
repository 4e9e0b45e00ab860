// Test code only, preloaded into the program (LD_PRELOAD): aligned allocations larger than the
// number in the file TREVAN_TEST_ALLOCATION_LIMIT names fail, as they fail once memory runs
// out. The canvas keeps its pixels in such an allocation wherever no shared memory holds them,
// and hardly anything else asks for one. No file, no limit, so the test can set it while the
// program runs.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  static auto* real = reinterpret_cast<void* (*)(std::size_t, std::size_t)>(dlsym(RTLD_NEXT, "aligned_alloc"));
  if (const char* path = std::getenv("TREVAN_TEST_ALLOCATION_LIMIT")) {
    std::size_t limit = 0;
    if (std::ifstream file(path); file >> limit && size > limit) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  return real(alignment, size);
}
