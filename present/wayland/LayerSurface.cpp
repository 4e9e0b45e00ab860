#include "present/wayland/LayerSurface.h"

#include "present/wayland/QtConnection.h"
#include "runtime/PrintableText.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>

namespace platform {

// What the compositor offers that the background needs, bound on our queue.
struct LayerSurface::Globals {
  struct Output {
    wl_output* output = nullptr;
    std::uint32_t id = 0; // the registry's name for it
    std::string name; // from version 4 of wl_output on
  };
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* shell = nullptr;
  // A list: each name's listener holds its address.
  std::list<Output> outputs;
  bool outputsNamed = false;
  // Told of an output that goes, before our proxy of it does.
  void (*removed)(void* owner, wl_output* output) = nullptr;
  void* owner = nullptr;
};

namespace {

// Damage in buffer pixels came with version 4; nothing newer is needed.
constexpr std::uint32_t kCompositorVersion = 4;
// The version whose outputs say their names (the names --output takes, as the compositor's own
// configuration uses them).
constexpr std::uint32_t kNamedOutputVersion = 4;

void OnOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      const char*, const char*, std::int32_t) {}
void OnOutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void OnOutputDone(void*, wl_output*) {}
void OnOutputScale(void*, wl_output*, std::int32_t) {}
void OnOutputName(void* data, wl_output*, const char* name) { *static_cast<std::string*>(data) = name; }
void OnOutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{&OnOutputGeometry, &OnOutputMode,  &OnOutputDone,
                                         &OnOutputScale,    &OnOutputName, &OnOutputDescription};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto& globals = *static_cast<LayerSurface::Globals*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && globals.compositor == nullptr) {
    globals.compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, kCompositorVersion)));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && globals.shm == nullptr) {
    globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && globals.shell == nullptr) {
    globals.shell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    const std::uint32_t bound = std::min(version, kNamedOutputVersion);
    auto& output = globals.outputs.emplace_back();
    output.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, bound));
    output.id = name;
    // Listened to from the bind on: Qt's thread may send the bind at once, and the name can come
    // back within this very dispatch, where an output without a listener would lose it.
    wl_output_add_listener(output.output, &kOutputListener, &output.name);
    globals.outputsNamed = globals.outputsNamed || bound >= kNamedOutputVersion;
  }
}

void ReleaseOutput(wl_output* output) {
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(output)) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

void OnGlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
  auto& globals = *static_cast<LayerSurface::Globals*>(data);
  const auto gone = std::find_if(globals.outputs.begin(), globals.outputs.end(),
                                 [&](const LayerSurface::Globals::Output& known) { return known.id == name; });
  if (gone == globals.outputs.end()) {
    return;
  }
  if (globals.removed != nullptr) {
    globals.removed(globals.owner, gone->output);
  }
  ReleaseOutput(gone->output);
  globals.outputs.erase(gone);
}

std::string OutputNames(const std::list<LayerSurface::Globals::Output>& outputs) {
  std::string names;
  for (const auto& output : outputs) {
    names += (names.empty() ? "" : ", ") + runtime::Printable(output.name);
  }
  return names;
}

} // namespace

LayerSurface::LayerSurface(wl_display* display, wl_event_queue* queue)
    : display_(display), queue_(queue), globals_(std::make_unique<Globals>()) {}

LayerSurface::~LayerSurface() {
  if (layer_ != nullptr) {
    zwlr_layer_surface_v1_destroy(layer_);
  }
  if (surface_ != nullptr) {
    wl_surface_destroy(surface_);
  }
  if (registry_ != nullptr) {
    wl_registry_destroy(registry_);
  }
  for (const auto& output : globals_->outputs) {
    ReleaseOutput(output.output);
  }
  // Version 1 of the shell has no request to end it; our proxy goes.
  if (globals_->shell != nullptr) {
    zwlr_layer_shell_v1_destroy(globals_->shell);
  }
  if (globals_->shm != nullptr) {
    wl_shm_destroy(globals_->shm);
  }
  if (globals_->compositor != nullptr) {
    wl_compositor_destroy(globals_->compositor);
  }
  wl_display_flush(display_);
  wl_event_queue_destroy(queue_);
}

std::unique_ptr<LayerSurface> LayerSurface::Open(const std::string& output) {
  wl_display* display = QtWaylandDisplay();
  if (display == nullptr) {
    throw LayerSurfaceError("drawing on the desktop's background needs a Wayland compositor");
  }
  wl_event_queue* queue = wl_display_create_queue(display);
  if (queue == nullptr) {
    throw LayerSurfaceError("cannot listen to the Wayland compositor");
  }
  std::unique_ptr<LayerSurface> layer(new LayerSurface(display, queue));
  Globals& globals = *layer->globals_;
  const auto lost = [] { return LayerSurfaceError("lost the connection to the Wayland compositor"); };

  layer->registry_ = RegistryOnQueue(display, queue);
  if (layer->registry_ == nullptr) {
    throw lost();
  }
  static const wl_registry_listener kRegistryListener{&OnGlobal, &OnGlobalRemoved};
  wl_registry_add_listener(layer->registry_, &kRegistryListener, &globals);
  globals.removed = &LayerSurface::OnOutputRemoved;
  globals.owner = layer.get();
  if (wl_display_roundtrip_queue(display, queue) < 0) {
    throw lost();
  }
  if (globals.shell == nullptr) {
    throw LayerSurfaceError("this Wayland compositor has no layer shell (zwlr_layer_shell_v1) to draw the desktop's background with");
  }
  if (globals.compositor == nullptr || globals.shm == nullptr) {
    throw LayerSurfaceError("this Wayland compositor shares no memory (wl_shm) to draw the desktop's background from");
  }

  wl_output* chosen = nullptr;
  if (!output.empty()) {
    if (!globals.outputsNamed) {
      throw LayerSurfaceError("this Wayland compositor does not name its outputs, so there is no output '" + runtime::Printable(output) + "' to pick");
    }
    // The names come after the binds.
    if (wl_display_roundtrip_queue(display, queue) < 0) {
      throw lost();
    }
    const auto found = std::find_if(globals.outputs.begin(), globals.outputs.end(),
                                    [&](const Globals::Output& known) { return known.name == output; });
    if (found == globals.outputs.end()) {
      throw LayerSurfaceError("there is no output '" + runtime::Printable(output) + "'; the outputs are: " + OutputNames(globals.outputs));
    }
    chosen = found->output;
  }
  layer->chosen_ = chosen;

  layer->surface_ = wl_compositor_create_surface(globals.compositor);
  // Newer libwaylands' listener has more members, for events of versions we do not bind.
  static const wl_surface_listener kSurfaceOutputs = [] {
    wl_surface_listener listener{};
    listener.enter = &OnSurfaceEnter;
    listener.leave = &OnSurfaceLeave;
    return listener;
  }();
  wl_surface_add_listener(layer->surface_, &kSurfaceOutputs, layer.get());
  // An empty input region: the pointer's clicks go through to the desktop as if we were not there.
  wl_region* nothing = wl_compositor_create_region(globals.compositor);
  wl_surface_set_input_region(layer->surface_, nothing);
  wl_region_destroy(nothing);
  // Opaque all over, whatever size the compositor gives (it clips the region to the surface):
  // nothing under the spray needs drawing.
  wl_region* all = wl_compositor_create_region(globals.compositor);
  wl_region_add(all, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_set_opaque_region(layer->surface_, all);
  wl_region_destroy(all);
  // "wallpaper" is the namespace wallpaper programs give, which compositors' rules key on.
  layer->layer_ = zwlr_layer_shell_v1_get_layer_surface(globals.shell, layer->surface_, chosen,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "wallpaper");
  static const zwlr_layer_surface_v1_listener kSurfaceListener{&OnSurfaceConfigure, &OnSurfaceClosed};
  zwlr_layer_surface_v1_add_listener(layer->layer_, &kSurfaceListener, layer.get());
  // Anchored on every side with no size of its own: the compositor gives the whole output. The
  // exclusive zone -1 puts it under panels too, not beside them.
  zwlr_layer_surface_v1_set_size(layer->layer_, 0, 0);
  zwlr_layer_surface_v1_set_anchor(layer->layer_,
                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(layer->layer_, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer->layer_, 0);
  // The first commit carries no buffer: it asks for the first configure.
  wl_surface_commit(layer->surface_);
  while (!layer->configured_ && !layer->closed_) {
    if (wl_display_dispatch_queue(display, queue) < 0) {
      throw lost();
    }
  }
  if (layer->closed_) {
    throw LayerSurfaceError("the Wayland compositor closed the desktop's background surface before it was shown");
  }
  return layer;
}

wl_shm* LayerSurface::Shm() const { return globals_->shm; }

bool LayerSurface::Dispatch() {
  return wl_display_get_error(display_) == 0 && wl_display_dispatch_queue_pending(display_, queue_) >= 0;
}

void LayerSurface::AcknowledgeFor(int width, int height) {
  // A dimension left to us is any size we show.
  if (unacknowledged_ && (width_ == 0 || width == width_) && (height_ == 0 || height == height_)) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial_);
    unacknowledged_ = false;
  }
}

void LayerSurface::OnSurfaceConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                                      std::uint32_t height) {
  auto& self = *static_cast<LayerSurface*>(data);
  self.serial_ = serial;
  self.unacknowledged_ = true;
  const bool first = !self.configured_;
  self.configured_ = true;
  const int w = static_cast<int>(std::min<std::uint32_t>(width, 1U << 15U));
  const int h = static_cast<int>(std::min<std::uint32_t>(height, 1U << 15U));
  if (w == self.width_ && h == self.height_) {
    return;
  }
  self.width_ = w;
  self.height_ = h;
  if (!first && self.OnConfigure) {
    self.OnConfigure();
  }
}

void LayerSurface::OnSurfaceClosed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->Close(); }

void LayerSurface::OnSurfaceEnter(void* data, wl_surface*, wl_output* output) {
  auto& self = *static_cast<LayerSurface*>(data);
  // The compositor names the output through each of our client's proxies of it, Qt's too: only
  // ours can be told gone.
  const auto& outputs = self.globals_->outputs;
  const bool ours = std::any_of(outputs.begin(), outputs.end(), [&](const Globals::Output& known) { return known.output == output; });
  if (ours && std::find(self.entered_.begin(), self.entered_.end(), output) == self.entered_.end()) {
    self.entered_.push_back(output);
  }
}

void LayerSurface::OnSurfaceLeave(void* data, wl_surface*, wl_output* output) {
  auto& entered = static_cast<LayerSurface*>(data)->entered_;
  entered.erase(std::remove(entered.begin(), entered.end(), output), entered.end());
}

void LayerSurface::OnOutputRemoved(void* data, wl_output* output) {
  auto& self = *static_cast<LayerSurface*>(data);
  const bool wasShownThere = std::find(self.entered_.begin(), self.entered_.end(), output) != self.entered_.end();
  OnSurfaceLeave(data, nullptr, output);
  if (output == self.chosen_) {
    self.chosen_ = nullptr;
    self.Close();
  } else if (wasShownThere && self.entered_.empty()) {
    self.Close();
  }
}

void LayerSurface::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  if (OnClosed) {
    OnClosed();
  }
}

} // namespace platform
