#pragma once

#include <cstddef>

namespace raster {

// A file of at least `bytes` that lives in memory only, never on a disk, for pixels shared with
// another process (the window system) through its descriptor. Returns the descriptor
// (close-on-exec), or -1 if no such file can be had. On huge pages the file is rounded up to
// whole ones, so that a mapping of all of it (fstat gives the size) is on huge pages to the end.
//
// Where the kernel lets an ordinary user have a namespace of its own, the file is made in a
// private tmpfs mounted with huge=always, so that it is backed by 2 MiB pages: the tick writes
// single pixels all over a picture of megabytes, and on 4 KiB pages nearly every one of those
// writes also misses the TLB. Memory shared through memfd or System V stays on small pages on
// kernels as distributions set them up (transparent_hugepage/shmem_enabled "never"), and a file
// on a disk filesystem would get large pages but have the kernel write the picture back to the
// disk over and over. Otherwise, and always for PixelPages::Small, the file is a memfd on small
// pages. Either way it is named `name` (a file name, no '/'): memfd:NAME or /NAME (deleted) in
// the process's maps, which tells whose memory it is.
enum class PixelPages { Huge, Small };
int CreatePixelFile(std::size_t bytes, PixelPages pages = PixelPages::Huge, const char* name = "trevan-pixels");

} // namespace raster
