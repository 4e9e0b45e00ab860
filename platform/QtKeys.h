#pragma once

#include "runtime/Word.h"

namespace platform {

// A Qt key (Qt::Key) and whether it came from the keypad, as a virtual-key code
// (platform/VirtualKeys.h); 0 where the key has none.
runtime::WORD VirtualKeyFromQt(int qtKey, bool keypad);

} // namespace platform
