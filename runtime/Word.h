#pragma once

#include <cstdint>

namespace runtime {

// The run-time's unsigned 16-bit word: what virtual-key codes and key events carry.
using WORD = std::uint16_t;

} // namespace runtime
