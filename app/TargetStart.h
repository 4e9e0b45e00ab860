#pragma once

#include "app/Options.h"
#include "platform/saver/SaverDisplay.h"
#include "platform/saver/SaverTarget.h"

#include <memory>

// What the screen-saver ways of starting (--root, --window-id) add to the program's start: the
// form is created as ever and its rules run as ever, with the target's size as the screen's; its
// canvas is shown on the target, and its own window never shows. The target is an X11 window,
// or under a Wayland compositor, for --root, the desktop's background: as `display` says,
// which UseSaverDisplay chose.

// The target `mode` names, listened to from now on, with the stop signals ending the program.
// Null, having said why in one line on stderr, when it cannot be drawn on. After the
// application is initialised, before the form is created, whose FormCreate reads its size.
std::unique_ptr<platform::SaverTarget> OpenTarget(const StartMode& mode, platform::SaverDisplay display);

// Shows frm on the target. When the target changes size, the canvas and the table's bounds
// follow it; the new area starts black, as the form's colour is.
void ShowFormOn(platform::SaverTarget& target);
