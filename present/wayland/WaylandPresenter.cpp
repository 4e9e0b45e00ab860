#include "present/wayland/WaylandPresenter.h"

#include "present/wayland/QtConnection.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

namespace platform {
namespace {

QPlatformNativeInterface* Native() {
  return qGuiApp != nullptr ? QGuiApplication::platformNativeInterface() : nullptr;
}

// What the compositor offers that matters here.
struct Globals {
  wl_shm* shm = nullptr;
  // GNOME's shell protocol: the compositor is mutter, which wants its frames as ARGB.
  bool gtkShell = false;
};

// Binds wl_shm from the registry; its objects and their events stay on our queue.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, "gtk_shell1") == 0) {
    globals.gtkShell = true;
  }
}
void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

Globals BindShm(wl_display* display, wl_event_queue* queue) {
  Globals globals;
  wl_registry* registry = RegistryOnQueue(display, queue);
  if (registry == nullptr) {
    return globals;
  }
  static const wl_registry_listener kListener{&OnGlobal, &OnGlobalRemoved};
  wl_registry_add_listener(registry, &kListener, &globals);
  const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
  wl_registry_destroy(registry);
  if (!answered && globals.shm != nullptr) {
    wl_shm_destroy(globals.shm);
    globals.shm = nullptr;
  }
  return globals;
}

} // namespace

std::unique_ptr<WaylandPresenter> WaylandPresenter::Create(QWidget& window) {
  wl_display* display = QtWaylandDisplay();
  if (display == nullptr) {
    return nullptr;
  }
  wl_event_queue* queue = wl_display_create_queue(display);
  if (queue == nullptr) {
    return nullptr;
  }
  const Globals globals = BindShm(display, queue);
  wl_shm* shm = globals.shm;
  // A frame of one pixel shows that memory can be shared at all before the choice is made.
  const FrameFormat format = globals.gtkShell ? FrameFormat::Argb : FrameFormat::Xrgb;
  if (shm == nullptr || !WaylandFrame::Create(shm, 1, 1, format)) {
    if (shm != nullptr) {
      wl_shm_destroy(shm);
    }
    wl_event_queue_destroy(queue);
    return nullptr;
  }
  return std::unique_ptr<WaylandPresenter>(new WaylandPresenter(window, display, queue, shm, format));
}

WaylandPresenter::WaylandPresenter(QWidget& window, wl_display* display, wl_event_queue* queue, wl_shm* shm,
                                   FrameFormat format)
    : FramePresenter(&window), window_(window), display_(display), queue_(queue), shm_(shm), format_(format) {}

WaylandPresenter::~WaylandPresenter() {
  QObject::disconnect(watch_);
  // The frames' buffers go before the shm and the queue their events come on.
  DropFrames();
  wl_shm_destroy(shm_);
  wl_event_queue_destroy(queue_);
}

bool WaylandPresenter::Dispatch() {
  return wl_display_get_error(display_) == 0 && wl_display_dispatch_queue_pending(display_, queue_) >= 0;
}

wl_surface* WaylandPresenter::Target() {
  QWindow* window = window_.windowHandle();
  if (window == nullptr || window->handle() == nullptr || !window->isExposed()) {
    target_ = nullptr;
    return nullptr;
  }
  if (!watch_) {
    // Qt lets go of its surface when the window is hidden and makes a new one when it shows again.
    watch_ = QObject::connect(window, &QWindow::visibleChanged, &window_, [this] { target_ = nullptr; });
  }
  if (target_ == nullptr) {
    target_ = static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", window));
    ShowsAfresh();
  }
  return target_;
}

bool WaylandPresenter::MakeFrames(FramePair& frames, int width, int height) {
  // Refused memory: Qt's painting takes over.
  return frames.Make(shm_, width, height, format_);
}

void WaylandPresenter::BeforeAttach(wl_surface* target, int, int) {
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(target)) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    // One frame pixel to one of the surface's, whatever Qt last asked for.
    wl_surface_set_buffer_scale(target, 1);
  }
}

} // namespace platform
