#include "present/wayland/WaylandPresenter.h"

#include "present/wayland/SurfaceDamage.h"
#include "raster/PixelSurface.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QtGlobal>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <chrono>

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
  auto* ours = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (ours == nullptr) {
    return globals;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ours), queue);
  wl_registry* registry = wl_display_get_registry(ours);
  wl_proxy_wrapper_destroy(ours);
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
  QPlatformNativeInterface* native = Native();
  if (native == nullptr || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return nullptr;
  }
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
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
    : window_(window), display_(display), queue_(queue), shm_(shm), format_(format) {
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    idle_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &window_, [this] { PushLeftWaiting(); });
  }
}

WaylandPresenter::~WaylandPresenter() {
  QObject::disconnect(watch_);
  QObject::disconnect(idle_);
  // The frames' buffers go before the shm and the queue their events come on.
  frames_.Clear();
  wl_shm_destroy(shm_);
  wl_event_queue_destroy(queue_);
}

void WaylandPresenter::Adopt(raster::PixelSurface& surface) {
  // The canvas keeps its pixels on the heap; the frames are copies of it.
  surface.MoveTo(nullptr, kCanvasTileShift);
  canvas_ = &surface;
  damage_.Resize(surface.Width(), surface.Height(), kDamageTileShift);
  damage_.MarkAll();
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
    // A new surface shows nothing yet: all of it is damage. A compositor need not release the
    // buffers of the surface that went.
    damage_.MarkAll();
    frames_.ForgetHeld();
  }
  return target_;
}

void WaylandPresenter::Present(raster::PixelSurface& surface) {
  raster::DirtyTiles& dirty = surface.Dirty();
  // Only a push with something to show costs a look at the connection.
  if (dirty.Empty() && damage_.Empty()) {
    return;
  }
  const int width = surface.Width();
  const int height = surface.Height();
  if (!frames_.Fits(width, height)) {
    // A new size: new frames, both to be filled all over, all of the surface damaged.
    if (width <= 0 || height <= 0) {
      return;
    }
    if (!frames_.Make(shm_, width, height, format_)) {
      // The memory was refused: Qt's painting takes over.
      CannotShow();
      return;
    }
    damage_.Resize(width, height, kDamageTileShift);
    damage_.MarkAll();
  }
  damage_.Include(dirty);
  frames_.Include(dirty);
  dirty.Clear();
  waiting_ = false;
  // The compositor is gone: the program ends with its one line (QtMessages) as soon as Qt says
  // so; until then nothing can be shown.
  if (wl_display_get_error(display_) != 0 || wl_display_dispatch_queue_pending(display_, queue_) < 0) {
    return;
  }
  wl_surface* target = Target();
  if (target == nullptr) {
    return;
  }
  // The push proper, from the copy into a frame to the flush, counts its time.
  const auto start = std::chrono::steady_clock::now();
  const auto cpuStart = ThreadCpuTime();
  raster::PixelSurface::FinishWrites();
  WaylandFrame* frame = frames_.Fill(surface);
  if (frame == nullptr) {
    ++waits_;
    waiting_ = true;
    return;
  }
  wl_surface_attach(target, frame->Buffer(), 0, 0);
  const std::uint32_t version = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(target));
  if (version >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    // One frame pixel to one of the surface's, whatever Qt last asked for.
    wl_surface_set_buffer_scale(target, 1);
  }
  const std::uint64_t pixels = DamageSurface(target, damage_);
  wl_surface_commit(target);
  wl_display_flush(display_);
  frames_.Shown(*frame);
  Count(pixels);
  CountTime(std::chrono::steady_clock::now() - start, ThreadCpuTime() - cpuStart);
}

void WaylandPresenter::PushLeftWaiting() {
  if (!waiting_ || canvas_ == nullptr || wl_display_get_error(display_) != 0 ||
      wl_display_dispatch_queue_pending(display_, queue_) < 0 || frames_.BothHeld()) {
    return;
  }
  Present(*canvas_);
}

void WaylandPresenter::Expose(const raster::PixelSurface&, const QRegion& area) {
  // Both frames hold the whole picture; the compositor is told to take the area again.
  for (const QRect& rect : area) {
    damage_.MarkRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
  }
}

} // namespace platform
