#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace platform {

// Why the desktop's background cannot be drawn on, in a sentence for the user.
class LayerSurfaceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A surface of ours in the background layer of a Wayland desktop (wlr-layer-shell), under every
// window, where a wallpaper program draws: the whole of one output, panels' room included. It
// is no window: it takes neither the keyboard nor the pointer, and the compositor alone says
// how large it is. Made on Qt's own connection, with its events on a queue of our own that
// Dispatch reads, so Qt's handling of a lost compositor holds for it as for every window.
class LayerSurface {
public:
  // On the output named `output`, or the compositor's choice when that is empty; waits for the
  // compositor's first configure, which gives the size. Throws LayerSurfaceError when Qt does not
  // run on Wayland, the compositor has no layer shell, no output has that name, or the surface
  // is closed before it could be shown. Needs the application initialised.
  static std::unique_ptr<LayerSurface> Open(const std::string& output);
  ~LayerSurface();
  LayerSurface(const LayerSurface&) = delete;
  LayerSurface& operator=(const LayerSurface&) = delete;

  // The size the compositor gave last; 0 where it left the choice to us, which it does not
  // for a surface anchored on all sides.
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Handles what the compositor has sent since the last call, calling OnConfigure and OnClosed
  // from inside. False once the connection is lost.
  bool Dispatch();
  // The compositor gave the surface a new size (Width and Height give it).
  std::function<void()> OnConfigure;
  // The compositor took the surface away for good, or the output it was shown on went: some
  // compositors (sway 1.10) take an output switched off away without closing what was on it,
  // which is then shown nowhere.
  std::function<void()> OnClosed;

  wl_display* Display() const { return display_; }
  wl_event_queue* Queue() const { return queue_; }
  wl_shm* Shm() const;
  wl_surface* Surface() const { return surface_; }
  // The next commit shows a buffer of width x height: the latest configure, if it asked for
  // that size, is acknowledged now, as the protocol wants before the commit that obeys it.
  void AcknowledgeFor(int width, int height);

  struct Globals;

private:
  LayerSurface(wl_display* display, wl_event_queue* queue);
  static void OnSurfaceConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                                 std::uint32_t height);
  static void OnSurfaceClosed(void* data, zwlr_layer_surface_v1*);
  static void OnSurfaceEnter(void* data, wl_surface*, wl_output* output);
  static void OnSurfaceLeave(void* data, wl_surface*, wl_output* output);
  static void OnOutputRemoved(void* data, wl_output* output);
  void Close();

  wl_display* display_;
  wl_event_queue* queue_;
  std::unique_ptr<Globals> globals_;
  // Kept for the outputs that come and go while the surface is shown.
  wl_registry* registry_ = nullptr;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  // The output asked for, else those the compositor put the surface on.
  wl_output* chosen_ = nullptr;
  std::vector<wl_output*> entered_;
  int width_ = 0;
  int height_ = 0;
  std::uint32_t serial_ = 0;
  bool unacknowledged_ = false;
  bool configured_ = false;
  bool closed_ = false;
};

} // namespace platform
