/*
 * Keeps a picture either as real pixels or, while it is one colour on the heap, as that colour
 * alone; made_ tells which. Resize and MoveTo choose between the two, and drawing on an unmade
 * surface makes its pixels first. Offset works from madeWidth_, so the made size has to change
 * together with pixels_. Changes are recorded in dirty_ by the public methods, while Span and
 * Unmake leave that to their callers.
 */
#include "raster/PixelSurface.h"

#include "raster/EllipseRows.h"

#include <algorithm>

namespace raster {
PixelBuffer PixelSurface::Allocate(int width, int height, std::uint32_t background) const {
  // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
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
  // An unchanged size leaves the picture and the dirty map alone, and `background` goes unused.
  if (width == width_ && height == height_) {
    return;
  }
  const std::uint32_t rgb = ToRgb32(background);
  const int keepW = std::min(width, width_);
  const int keepH = std::min(height, height_);
  const bool nothingKept = keepW == 0 || keepH == 0;
  // On the heap a picture of one colour stays one, or becomes one, without pixels: a presenter
  // with memory of its own is told of every size (PixelMemory::Allocate), so its pixels are
  // always made.
  if (memory_ == nullptr && (nothingKept || (!made_ && rgb == fill_))) {
    Unmake(rgb);
    width_ = width;
    height_ = height;
    dirty_.Resize(width, height, tileShift_);
    dirty_.MarkAll();
    return;
  }
  // pixels_ and madeWidth_ must stay as they are until the kept rows are copied. Going from 100 x
  // 50 to 60 x 80 keeps 60 x 50, and the 30 rows below stay in the background colour.
  PixelBuffer resized = Allocate(width, height, rgb);
  for (int y = 0; y < keepH; ++y) {
    std::uint32_t* to = resized.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (made_) {
      const auto* from = pixels_.data() + Offset(0, y); // still the old width
      std::copy(from, from + keepW, to);
    } else {
      std::fill(to, to + keepW, fill_);
    }
  }
  made_ = true;
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
  madeWidth_ = width;
  madeHeight_ = height;
  dirty_.Resize(width, height, tileShift_);
  dirty_.MarkAll();
}

void PixelSurface::MoveTo(PixelMemory* memory, int tileShift) {
  // Qt's painting keeps the surface where it already is: nothing to copy, only all to show.
  if (memory == memory_ && tileShift == tileShift_) {
    dirty_.MarkAll();
    return;
  }
  memory_ = memory;
  tileShift_ = tileShift;
  // Pixels not yet made are made once, where they are to live.
  if (made_ || memory_ != nullptr) {
    // The 0 is overwritten by the copy below; an unmade picture gets its colour here and needs no
    // copy.
    PixelBuffer moved = Allocate(width_, height_, made_ ? 0 : fill_);
    if (made_) {
      std::copy(pixels_.begin(), pixels_.end(), moved.begin());
    }
    pixels_.swap(moved);
    made_ = true;
    madeWidth_ = width_;
    madeHeight_ = height_;
  }
  dirty_.Resize(width_, height_, tileShift_);
  dirty_.MarkAll();
}

// Builds on the heap without asking memory_, because Resize and MoveTo never leave a surface
// unmade while memory_ is set.
void PixelSurface::MakeNow() const {
  pixels_ = PixelBuffer(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill_);
  madeWidth_ = width_;
  madeHeight_ = height_;
  made_ = true;
}

void PixelSurface::Unmake(std::uint32_t rgb) {
  pixels_ = PixelBuffer();
  made_ = false;
  fill_ = rgb;
  madeWidth_ = 0;
  madeHeight_ = 0;
}

void PixelSurface::SetPixelOnUnmade(int x, int y, TColor color) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(height_)) {
    // The bounds are checked first so that a dropped pixel costs no buffer. Once made, the extent
    // equals the surface's size, so SetPixel stores the pixel and does not come back here.
    MakeNow();
    SetPixel(x, y, color);
  }
}

TColor PixelSurface::Pixel(int x, int y) const {
  // As unsigned, -1 becomes 4294967295, so one comparison catches both ends.
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) {
    return clBlack;
  }
  return FromRgb32(made_ ? pixels_[Offset(x, y)] : fill_);
}

void PixelSurface::Span(int x, int y, int length, std::uint32_t rgb) {
  if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) {
    return;
  }
  const int from = std::max(x, 0);
  // On a wide enough surface, x = -2 with length 5 paints columns 0 to 2.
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
  // Has to precede the drawing: Offset needs madeWidth_, which is 0 until then.
  Make();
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
      std::fill(at + runs.first, at + runs.fillFrom, penRgb);
      std::fill(at + runs.fillFrom, at + runs.fillTo, fillRgb);
      std::fill(at + runs.fillTo, at + runs.end, penRgb);
    } else {
      Span(x1 + runs.first, y, runs.fillFrom - runs.first, penRgb);
      Span(x1 + runs.fillFrom, y, runs.fillTo - runs.fillFrom, fillRgb);
      Span(x1 + runs.fillTo, y, runs.end - runs.fillTo, penRgb);
    }
  }
  // The whole box is marked, its unpainted corners included, with one call for the figure.
  dirty_.MarkRect(x1, y1, x2, y2);
}

void PixelSurface::Clear(TColor color) {
  if (made_) {
    std::fill(pixels_.begin(), pixels_.end(), ToRgb32(color));
  } else {
    fill_ = ToRgb32(color);
  }
  dirty_.MarkAll();
}

} // namespace raster
