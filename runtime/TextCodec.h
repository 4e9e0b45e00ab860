#pragma once

#include "runtime/AnsiString.h"

#include <string>

namespace runtime {

// Windows-1251 bytes to UTF-8. Bytes the code page leaves undefined (0x98) become U+FFFD.
std::string AnsiToUtf8(const AnsiString& text);

// UTF-8 to Windows-1251, for the program's own texts, which are written in the source as they
// read. A character the code page lacks, or a text that is not UTF-8, is an error.
AnsiString Utf8ToAnsi(const std::string& text);

} // namespace runtime
