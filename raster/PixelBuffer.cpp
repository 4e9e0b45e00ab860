/*
 * Builds pixel buffers, either filled heap memory or memory borrowed through an Owner. The heap
 * constructor wraps its block in a HeapOwner, so both kinds are released the same way, when owner_
 * is destroyed.
 */
#include "raster/PixelBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace raster {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20; // bytes

class HeapOwner final : public PixelBuffer::Owner {
public:
  explicit HeapOwner(void* memory) : memory_(memory) {}
  ~HeapOwner() override { std::free(memory_); }
  HeapOwner(const HeapOwner&) = delete;
  HeapOwner& operator=(const HeapOwner&) = delete;

private:
  void* memory_;
};

} // namespace

PixelBuffer::PixelBuffer(std::size_t count, std::uint32_t value) : count_(count) {
  if (count == 0) {
    return;
  }
  const std::size_t bytes = count * sizeof(std::uint32_t);
  const bool huge = bytes >= kHugePage;
  const std::size_t alignment = huge ? kHugePage : alignof(std::max_align_t);
  // aligned_alloc wants a size that is a multiple of the alignment: 2,400,000 bytes become
  // 4,194,304, two huge pages.
  const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  void* memory = std::aligned_alloc(alignment, rounded);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  owner_ = std::make_unique<HeapOwner>(memory);
  if (huge) {
    // Only advice: without transparent huge pages the buffer simply stays on small pages.
    madvise(memory, rounded, MADV_HUGEPAGE);
  }
  pixels_ = static_cast<std::uint32_t*>(memory);
  // Comes after the advice, since the kernel chooses the page size when memory is first touched.
  std::fill(begin(), end(), value);
}

PixelBuffer::PixelBuffer(std::uint32_t* pixels, std::size_t count, std::unique_ptr<Owner> owner)
    : pixels_(pixels), count_(count), owner_(std::move(owner)) {}

} // namespace raster
