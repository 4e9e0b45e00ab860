/*
 * Drains the joined dirty rectangles into damage requests on the surface and sums their areas,
 * leaving the commit to the caller.
 */
#include "present/wayland/SurfaceDamage.h"

#include <wayland-client.h>

namespace platform {

std::uint64_t DamageSurface(wl_surface* surface, raster::DirtyTiles& damage) {
  // A request newer than the surface's version is a protocol error, which would end the whole
  // connection.
  const bool inBufferPixels = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  std::uint64_t pixels = 0;
  damage.DrainJoined(raster::DirtyTiles::kJoinGap, [&](int x, int y, int w, int h) {
    if (inBufferPixels) {
      wl_surface_damage_buffer(surface, x, y, w, h);
    } else {
      wl_surface_damage(surface, x, y, w, h);
    }
    pixels += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  });
  return pixels;
}

} // namespace platform
