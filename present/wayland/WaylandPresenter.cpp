#include "present/wayland/WaylandPresenter.h"

#include "present/wayland/SurfaceDamage.h"
#include "raster/PixelBuffer.h"
#include "raster/PixelSurface.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

QPlatformNativeInterface* Native() {
  return qGuiApp != nullptr ? QGuiApplication::platformNativeInterface() : nullptr;
}

// What the compositor offers that matters here.
struct Globals {
  wl_shm* shm = nullptr;
};

// Binds wl_shm from the registry; its objects and their events stay on our queue.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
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
  if (shm == nullptr || !WaylandFrame::Create(shm, 1, 1)) {
    if (shm != nullptr) {
      wl_shm_destroy(shm);
    }
    wl_event_queue_destroy(queue);
    return nullptr;
  }
  return std::unique_ptr<WaylandPresenter>(new WaylandPresenter(window, display, queue, shm));
}

WaylandPresenter::WaylandPresenter(QWidget& window, wl_display* display, wl_event_queue* queue, wl_shm* shm)
    : window_(window), display_(display), queue_(queue), shm_(shm) {}

WaylandPresenter::~WaylandPresenter() {
  QObject::disconnect(watch_);
  wl_shm_destroy(shm_);
  wl_event_queue_destroy(queue_);
}

namespace {

// Keeps a frame alive for as long as the canvas's pixels live in it.
class FrameOwner final : public raster::PixelBuffer::Owner {
public:
  explicit FrameOwner(std::shared_ptr<WaylandFrame> frame) : frame_(std::move(frame)) {}

private:
  std::shared_ptr<WaylandFrame> frame_;
};

} // namespace

void WaylandPresenter::Adopt(raster::PixelSurface& surface) {
  surface.MoveTo(this, kTileShift);
  damage_.Resize(surface.Width(), surface.Height(), kTileShift);
  damage_.MarkAll();
}

raster::PixelBuffer WaylandPresenter::Allocate(int width, int height) {
  const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  damage_.Resize(width, height, kTileShift);
  damage_.MarkAll();
  std::shared_ptr<WaylandFrame> frame = WaylandFrame::Create(shm_, width, height);
  frame_ = frame;
  if (count == 0) {
    return raster::PixelBuffer();
  }
  if (!frame) {
    // The memory was refused: the picture is kept on the heap, and Qt's painting takes over.
    CannotShow();
    return raster::PixelBuffer(count, 0);
  }
  std::uint32_t* pixels = frame->Pixels();
  return raster::PixelBuffer(pixels, count, std::make_unique<FrameOwner>(std::move(frame)));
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
    // A new surface shows nothing yet: all of it is damage.
    damage_.MarkAll();
  }
  return target_;
}

void WaylandPresenter::Present(raster::PixelSurface& surface) {
  raster::DirtyTiles& dirty = surface.Dirty();
  // Only a push with something to show costs a look at the connection.
  if (dirty.Empty() && damage_.Empty()) {
    return;
  }
  damage_.Include(dirty);
  dirty.Clear();
  // The compositor is gone: the program ends with its one line (QtMessages) as soon as Qt says
  // so; until then nothing can be shown.
  if (wl_display_get_error(display_) != 0 || wl_display_dispatch_queue_pending(display_, queue_) < 0) {
    return;
  }
  wl_surface* target = Target();
  const std::shared_ptr<WaylandFrame> frame = frame_.lock();
  if (target == nullptr || !frame || frame->Width() != surface.Width() || frame->Height() != surface.Height()) {
    return;
  }
  raster::PixelSurface::FinishWrites();
  wl_surface_attach(target, frame->Buffer(), 0, 0);
  const std::uint32_t version = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(target));
  if (version >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    // One frame pixel to one of the surface's, whatever Qt last asked for.
    wl_surface_set_buffer_scale(target, 1);
  }
  const std::uint64_t pixels = DamageSurface(target, damage_);
  wl_surface_commit(target);
  wl_display_flush(display_);
  Count(pixels);
}

void WaylandPresenter::Expose(const raster::PixelSurface&, const QRegion& area) {
  // The frame holds the whole picture; the compositor is told to take the area again.
  for (const QRect& rect : area) {
    damage_.MarkRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
  }
}

} // namespace platform
