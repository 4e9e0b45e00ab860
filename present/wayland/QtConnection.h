#pragma once

struct wl_display;
struct wl_event_queue;
struct wl_registry;

namespace platform {

// Qt's own connection to the compositor, where Qt runs on Wayland; else null. What the
// presenters ask for on it goes to queues of their own, so that Qt's handling of the connection,
// and of its loss, holds for theirs too.
wl_display* QtWaylandDisplay();

// The compositor's registry on `display`, its events, and those of every object bound from it,
// on `queue`; null if no wrapper of the display could be made.
wl_registry* RegistryOnQueue(wl_display* display, wl_event_queue* queue);

} // namespace platform
