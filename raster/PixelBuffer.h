#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace raster {

// The pixels of a surface. By default they live on the heap: a particle's pixel lands somewhere
// new in a picture of megabytes on every tick, so with ordinary 4 KiB pages nearly every write
// also misses the TLB; large heap buffers are therefore placed on 2 MiB boundaries and offered
// to the kernel for huge pages. A presenter may keep them elsewhere instead, in memory the
// window system reads in place; the buffer then holds that memory through its Owner.
class PixelBuffer {
public:
  // Whatever keeps borrowed memory alive; destroying it gives the memory back.
  class Owner {
  public:
    virtual ~Owner() = default;
  };

  PixelBuffer() = default;
  // `count` pixels of `value` on the heap.
  PixelBuffer(std::size_t count, std::uint32_t value);
  // `count` pixels at `pixels`, kept alive by `owner`; the caller fills them.
  PixelBuffer(std::uint32_t* pixels, std::size_t count, std::unique_ptr<Owner> owner);

  // A buffer moved from is left empty: no pointer into memory that now belongs to another.
  PixelBuffer(PixelBuffer&& other) noexcept { swap(other); }
  PixelBuffer& operator=(PixelBuffer&& other) noexcept {
    PixelBuffer(std::move(other)).swap(*this);
    return *this;
  }
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  ~PixelBuffer() = default;

  std::uint32_t* data() { return pixels_; }
  const std::uint32_t* data() const { return pixels_; }
  std::uint32_t* begin() { return pixels_; }
  std::uint32_t* end() { return pixels_ + count_; }
  std::size_t size() const { return count_; }
  std::uint32_t& operator[](std::size_t i) { return pixels_[i]; }
  const std::uint32_t& operator[](std::size_t i) const { return pixels_[i]; }

  void swap(PixelBuffer& other) noexcept {
    std::swap(pixels_, other.pixels_);
    std::swap(count_, other.count_);
    owner_.swap(other.owner_);
  }

private:
  std::uint32_t* pixels_ = nullptr;
  std::size_t count_ = 0;
  std::unique_ptr<Owner> owner_;
};

// Where a surface keeps its pixels, for a presenter that wants them in memory of its own.
class PixelMemory {
public:
  virtual ~PixelMemory() = default;
  // Room for width x height pixels in rows of `width`, contents left to the caller.
  virtual PixelBuffer Allocate(int width, int height) = 0;
};

} // namespace raster
