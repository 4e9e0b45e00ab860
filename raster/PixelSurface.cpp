/*
 * Keeps a picture in a row-major pixel buffer and records in dirty_ which parts changed. Resize
 * and MoveTo build a new buffer through Allocate, copy the old pixels, swap it in and mark
 * everything, so a pointer taken from Bits() earlier may be stale afterwards. Ellipse and Clear
 * write in place and mark what they covered, while Span only writes and leaves marking to its
 * caller.
 */
#include "raster/PixelSurface.h"

#include "raster/EllipseRows.h"

#include <algorithm>

namespace raster {
PixelBuffer PixelSurface::Allocate(int width, int height, std::uint32_t background) const {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (memory_ == nullptr) {
    return PixelBuffer(count, background);
  }
  PixelBuffer buffer = memory_->Allocate(width, height);
  std::fill(buffer.begin(), buffer.end(), background);
  return buffer;
}

void PixelSurface::Resize(int width, int height, TColor background) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size leaves pixels and marks alone, and the background goes unused.
  if (width == width_ && height == height_) {
    return;
  }
  PixelBuffer resized = Allocate(width, height, ToRgb32(background));
  const int keepW = std::min(width, width_);
  const int keepH = std::min(height, height_);
  for (int y = 0; y < keepH; ++y) {
    const auto* from = pixels_.data() + Offset(0, y); // still the old width
    std::copy(from, from + keepW, resized.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  }
  // Only after the copy may width_ change, because Offset used it as the stride of the old rows.
  // The old memory goes when resized leaves scope.
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
  dirty_.Resize(width, height, tileShift_);
  dirty_.MarkAll();
}

void PixelSurface::MoveTo(PixelMemory* memory, int tileShift) {
  // Qt's painting keeps the surface where it already is: nothing to copy, only all to show.
  if (memory == memory_ && tileShift == tileShift_) {
    dirty_.MarkAll();
    return;
  }
  // Set before Allocate, which reads memory_ to decide where the new pixels go.
  memory_ = memory;
  tileShift_ = tileShift;
  PixelBuffer moved = Allocate(width_, height_, 0);
  std::copy(pixels_.begin(), pixels_.end(), moved.begin());
  pixels_.swap(moved);
  dirty_.Resize(width_, height_, tileShift_);
  dirty_.MarkAll();
}

TColor PixelSurface::Pixel(int x, int y) const {
  // As unsigned, a negative coordinate becomes huge, so one comparison rejects both sides.
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) {
    return clBlack;
  }
  return FromRgb32(pixels_[Offset(x, y)]);
}

void PixelSurface::Span(int x, int y, int length, std::uint32_t rgb) {
  if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) {
    return;
  }
  // Cuts the run to the row: x = -2 with length 5 leaves columns 0 to 2.
  const int from = std::max(x, 0);
  const int to = std::min(x + length, width_);
  if (from >= to) {
    return;
  }
  std::fill(pixels_.data() + Offset(from, y), pixels_.data() + Offset(to, y), rgb);
}

void PixelSurface::Ellipse(int x1, int y1, int x2, int y2, TColor pen, TColor fill) {
  const int width = x2 - x1;
  const int height = y2 - y1;
  if (width <= 0 || height <= 0) {
    return;
  }
  const std::uint32_t penRgb = ToRgb32(pen);
  const std::uint32_t fillRgb = ToRgb32(fill);
  const EllipseRowRuns* cached = CachedEllipseRows(width, height);
  // Nearly every figure lies wholly on the surface; only those crossing an edge pay for clipping.
  const bool inside = x1 >= 0 && y1 >= 0 && x2 <= width_ && y2 <= height_;
  for (int row = 0; row < height; ++row) {
    const EllipseRowRuns runs = cached != nullptr ? cached[row] : EllipseRowAt(width, height, row);
    const int y = y1 + row;
    if (inside) {
      std::uint32_t* at = pixels_.data() + Offset(x1, y);
      // Row 1 of a 3 x 3 box has runs 0, 1, 2, 3, one pixel each of pen, fill and pen; row 0 has
      // 0, 3, 3, 3, all pen.
      std::fill(at + runs.first, at + runs.fillFrom, penRgb);
      std::fill(at + runs.fillFrom, at + runs.fillTo, fillRgb);
      std::fill(at + runs.fillTo, at + runs.end, penRgb);
    } else {
      Span(x1 + runs.first, y, runs.fillFrom - runs.first, penRgb);
      Span(x1 + runs.fillFrom, y, runs.fillTo - runs.fillFrom, fillRgb);
      Span(x1 + runs.fillTo, y, runs.end - runs.fillTo, penRgb);
    }
  }
  // Marks the whole box, corners outside the figure included; MarkRect clips it to the surface.
  dirty_.MarkRect(x1, y1, x2, y2);
}

void PixelSurface::Clear(TColor color) {
  std::fill(pixels_.begin(), pixels_.end(), ToRgb32(color));
  dirty_.MarkAll();
}

} // namespace raster
