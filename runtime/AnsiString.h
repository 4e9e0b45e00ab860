#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The program's own texts are single-byte Windows-1251 strings; they are converted only where
// they meet the window system (see TextCodec.h).
using AnsiString = std::string;

using WORD = std::uint16_t;

} // namespace platform
