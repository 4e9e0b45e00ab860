#pragma once

#include "app/Options.h"
#include "platform/saver/TargetWindow.h"

#include <memory>

// What the screen-saver ways of starting (--root, --window-id) add to the program's start: the
// form is created as ever and its rules run as ever, with the target window's size as the
// screen's; its canvas is shown on that window, and its own window never shows.

// The window `mode` names, listened to from now on, with the stop signals ending the program.
// Null, having said why in one line on stderr, when it cannot be drawn on. After the
// application is initialised, before the form is created, whose FormCreate reads its size.
std::unique_ptr<platform::TargetWindow> OpenTargetWindow(const StartMode& mode);

// Shows frm on the window. When the window changes size, the canvas and the table's bounds
// follow it; the new area starts black, as the form's colour is.
void ShowFormOn(platform::TargetWindow& target);
