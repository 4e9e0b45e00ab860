#pragma once

namespace reliability {

// How many times the global operator new has been called in this process. Only a binary that
// links CountingAllocator.cpp, which replaces the global operators, counts.
long AllocationsSoFar();

} // namespace reliability
