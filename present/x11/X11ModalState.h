#pragma once

#include <cstdint>

namespace platform {

// Tells the window manager that `window`, one of Qt's and already mapped, is modal
// (_NET_WM_STATE_MODAL, sent to the root window as EWMH asks for a mapped window), without
// Qt's own modality and the activations it asks for. Nothing where Qt does not run on X11.
void AskForModalState(std::uint32_t window);

} // namespace platform
