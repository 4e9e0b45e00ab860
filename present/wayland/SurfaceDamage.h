#pragma once

#include "raster/DirtyTiles.h"

#include <cstdint>

struct wl_surface;

namespace platform {

// Tells the compositor, before a commit, which parts of the surface the new buffer changes:
// what `damage` holds, as joined runs of tiles (DirtyTiles::kJoinGap), in buffer pixels where
// the surface's version allows, else in its own, which are the same at a buffer scale of 1.
// Clears `damage`; returns the pixels damaged.
std::uint64_t DamageSurface(wl_surface* surface, raster::DirtyTiles& damage);

} // namespace platform
