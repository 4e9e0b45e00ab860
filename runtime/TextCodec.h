#pragma once

#include "runtime/AnsiString.h"

#include <string>

namespace runtime {

// Windows-1251 bytes to UTF-8. Bytes the code page leaves undefined (0x98) become U+FFFD.
std::string AnsiToUtf8(const AnsiString& text);

} // namespace runtime
