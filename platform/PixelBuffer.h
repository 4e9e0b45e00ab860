#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// The pixels of a surface. A particle's pixel lands somewhere new in a picture of megabytes on
// every tick, so with ordinary 4 KiB pages nearly every write also misses the TLB; large
// buffers are therefore placed on 2 MiB boundaries and offered to the kernel for huge pages.
class PixelBuffer {
public:
  PixelBuffer() = default;
  PixelBuffer(std::size_t count, std::uint32_t value);

  std::uint32_t* data() { return pixels_.get(); }
  const std::uint32_t* data() const { return pixels_.get(); }
  std::uint32_t* begin() { return data(); }
  std::uint32_t* end() { return data() + count_; }
  std::uint32_t& operator[](std::size_t i) { return pixels_[i]; }
  const std::uint32_t& operator[](std::size_t i) const { return pixels_[i]; }

  void swap(PixelBuffer& other) noexcept {
    pixels_.swap(other.pixels_);
    std::swap(count_, other.count_);
  }

private:
  struct Free {
    void operator()(std::uint32_t* p) const;
  };
  std::unique_ptr<std::uint32_t[], Free> pixels_;
  std::size_t count_ = 0;
};

} // namespace platform
