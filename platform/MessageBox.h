#pragma once

#include "platform/AnsiString.h"

namespace platform {

// A modal box captioned with the application title: the text (a carriage return starts a new
// line), one OK button, no icon, centred on the screen. Returns once it is dismissed; the
// message loop keeps running meanwhile, so timers go on ticking.
void ShowMessage(const AnsiString& text);

} // namespace platform
