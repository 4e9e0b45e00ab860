#pragma once

namespace platform {

// Qt looks for the desktop's D-Bus session bus as it starts: its accessibility bridge does, and
// from Qt 6.5 on so do its desktop services, asking for the portal. Where there is no session
// bus (a bare startx, a screen saver's or a locker's environment, cron), libdbus starts one for
// the display through dbus-launch, when dbus-x11 is installed as on every Debian desktop; that
// bus and its dbus-launch belong to no one and run until the X server ends, long after the
// program. So where the environment names no bus and the user has none of their own, Qt is
// given an address that is refused at once, and starts nothing. Where there is a bus, nothing
// changes.
// Changes the environment: call it before Qt starts, while the process has one thread.
void KeepToTheSessionBusThereIs();

} // namespace platform
