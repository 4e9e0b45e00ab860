#pragma once

#include "platform/Application.h"

#include <exception>

namespace platform {

// Qt cannot carry an exception through its event loop, so every handler the layer calls from
// an event (a window's, a timer's) is called through this: an exception it lets out ends the
// message loop instead, and TApplication::Run throws it on to main(), which reports it.
template <class Handler>
void GuardHandler(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    if (Application == nullptr) {
      throw; // no loop of ours is running
    }
    Application->HandlerFailed(std::current_exception());
  }
}

} // namespace platform
