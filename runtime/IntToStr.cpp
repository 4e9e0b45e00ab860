/*
 * Formats through a stack buffer; to_chars ignores the locale and writes no terminator, so its end
 * pointer sets the length.
 */
#include "runtime/IntToStr.h"

#include <charconv>

namespace runtime {

AnsiString IntToStr(int value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return AnsiString(digits, result.ptr);
}

} // namespace runtime
