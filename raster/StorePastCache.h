#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

// A particle's pixel lands on a line of the picture that no tick has touched for 20 ms, long
// gone from the cache, so it is stored past the cache instead of reading the line in first.
// In the live program that halves the tick's time; run back to back, with the lines still
// cached, it costs a little. Where the processor has no such store it is a plain one.
inline void StorePastCache(std::uint32_t* at, std::uint32_t value) {
#if defined(__SSE2__)
  _mm_stream_si32(reinterpret_cast<int*>(at), static_cast<int>(value));
#else
  *at = value;
#endif
}

// Stores past the cache are seen by other readers, another process above all, only after this.
inline void FinishWritesPastCache() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

} // namespace raster
