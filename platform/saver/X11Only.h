#pragma once

namespace platform {

// For the ways of starting that draw on an X11 window given by id (`option` names the one the
// user chose): has Qt connect to X11 whatever the session would prefer (a Wayland session with
// XWayland still has DISPLAY). Without an X11 display says so in one line on stderr and returns
// false; `program` is the program's name. Call it before the application is initialised.
bool UseX11Only(const char* program, const char* option);

} // namespace platform
