/*
 * Asks the window manager to make a window modal, with a client message sent to the root window;
 * without an X11 connection it does nothing.
 */
#include "present/x11/X11ModalState.h"

#include "present/x11/Xcb.h"

#include <cstring>

namespace platform {

void AskForModalState(xcb_window_t window) {
  xcb_connection_t* connection = QtX11Connection();
  if (connection == nullptr) {
    return;
  }
  const auto atom = [connection](const char* name) {
    // Each name waits for its own reply, and a failed lookup gives the null atom.
    const auto reply = Own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  };
  constexpr std::uint32_t kAdd = 1;
  constexpr std::uint32_t kFromApplication = 1;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("_NET_WM_STATE");
  message.data.data32[0] = kAdd;
  message.data.data32[1] = atom("_NET_WM_STATE_MODAL");
  message.data.data32[3] = kFromApplication;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The window manager selects these events on the root, so the masks bring the message to it
  // rather than to the window's owner.
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

} // namespace platform
