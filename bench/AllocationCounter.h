#pragma once

#include <cstdint>

namespace bench {

// Heap allocations made so far: every malloc, calloc, realloc and aligned allocation, which is
// also what operator new comes down to, from our code and from Qt's alike. Linking this file
// into a program is what turns the counting on.
std::uint64_t ProcessHeapAllocations();
// The same, made by the calling thread only, so that a window-system thread allocating at the
// same moment is not charged to the handler being measured.
std::uint64_t ThreadHeapAllocations();

} // namespace bench
