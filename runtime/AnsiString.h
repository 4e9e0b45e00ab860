#pragma once

#include <string>

namespace runtime {

// The program's own texts are single-byte Windows-1251 strings; they are converted only where
// they meet the window system (see TextCodec.h).
using AnsiString = std::string;

} // namespace runtime
