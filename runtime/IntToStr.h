#pragma once

#include "runtime/AnsiString.h"

namespace runtime {

// Decimal digits, a leading '-' for negatives, no padding or separators.
AnsiString IntToStr(int value);

} // namespace runtime
