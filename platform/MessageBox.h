#pragma once

#include "runtime/AnsiString.h"

namespace platform {

// A modal box captioned with the application title: the text (a carriage return starts a new
// line), one OK button, no icon, centred on the screen, above the main form. Returns once it is
// dismissed; the message loop keeps running meanwhile, so timers go on ticking. Minimised, it
// comes straight back. The main form takes no input while it is open, but Return, Enter, Space
// and Escape typed there act on the box, wherever the window system left the keyboard focus.
void ShowMessage(const runtime::AnsiString& text);

} // namespace platform
