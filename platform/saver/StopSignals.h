#pragma once

namespace platform {

// A screen saver ends the programs it starts with a signal (xscreensaver sends SIGTERM when the
// screen is unblanked). From this call on SIGTERM, SIGINT and SIGHUP end the message loop, so
// the program leaves as when its main form closes: status 0 and nothing said. Call it once the
// application is initialised.
void EndLoopOnStopSignals();

} // namespace platform
