#pragma once

#include "runtime/AnsiString.h"

namespace platform {

// Decimal digits, a leading '-' for negatives, no padding or separators.
AnsiString IntToStr(int value);

} // namespace platform
