#include "bench/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// glibc's own allocator under its internal names. Defining the public names in the executable
// puts these counting wrappers in front of every caller, shared libraries included; free stays
// glibc's, since the memory comes from the same heap.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<std::uint64_t> gProcessAllocations{0};
// Initial-exec storage in the executable: reading it never allocates, so it is safe in here.
thread_local std::uint64_t tThreadAllocations = 0;

void Count() {
  gProcessAllocations.fetch_add(1, std::memory_order_relaxed);
  ++tThreadAllocations;
}

} // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  Count();
  return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0) {
    return EINVAL;
  }
  Count();
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) {
    return ENOMEM;
  }
  *out = block;
  return 0;
}

} // extern "C"

namespace bench {

std::uint64_t ProcessHeapAllocations() { return gProcessAllocations.load(std::memory_order_relaxed); }
std::uint64_t ThreadHeapAllocations() { return tThreadAllocations; }

} // namespace bench
