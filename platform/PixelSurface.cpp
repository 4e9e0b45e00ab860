#include "platform/PixelSurface.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {
namespace {

struct RowSpan {
  int first = 0; // columns relative to the rectangle, inclusive
  int last = -1;
};

// Which columns of row `row` lie inside the ellipse of a width x height box, judged at pixel
// centres. Computed per row, so a figure of any size costs one square root per row.
RowSpan EllipseRow(int width, int height, int row) {
  if (row < 0 || row >= height) {
    return {};
  }
  const double rx = width / 2.0;
  const double ry = height / 2.0;
  const double dy = (row + 0.5 - ry) / ry;
  const double t = 1.0 - dy * dy;
  if (t < 0.0) {
    return {};
  }
  const double half = rx * std::sqrt(t) + 1e-9;
  RowSpan span;
  span.first = std::max(0, static_cast<int>(std::ceil(rx - half - 0.5)));
  span.last = std::min(width - 1, static_cast<int>(std::floor(rx + half - 0.5)));
  return span;
}

// One row of an ellipse, in columns relative to its box, half-open: outline from `first` to
// `fillFrom`, fill up to `fillTo`, outline again up to `end`. A pixel is outline when one of its
// four neighbours lies outside the figure; rows are convex, so what is left inside is one run,
// and a row with none has its fill run empty at `end`.
struct EllipseRowRuns {
  int first = 0;
  int fillFrom = 0;
  int fillTo = 0;
  int end = 0;
};

EllipseRowRuns EllipseRowAt(int width, int height, int row) {
  const RowSpan above = EllipseRow(width, height, row - 1);
  const RowSpan here = EllipseRow(width, height, row);
  const RowSpan below = EllipseRow(width, height, row + 1);
  if (here.first > here.last) {
    return {};
  }
  const int innerFirst = std::max({here.first + 1, above.first, below.first});
  const int innerLast = std::min({here.last - 1, above.last, below.last});
  if (innerFirst > innerLast) {
    return {here.first, here.last + 1, here.last + 1, here.last + 1};
  }
  return {here.first, innerFirst, innerLast + 1, here.last + 1};
}

// The fountain's ellipses are 3 to 7 pixels across and each is drawn and erased on every tick,
// so the rows of every box up to this size are worked out once instead of one square root per
// row per call. Larger boxes are computed as they come.
constexpr int kCachedSide = 8; // px

class EllipseShapes {
public:
  EllipseShapes() {
    for (int width = 1; width <= kCachedSide; ++width) {
      for (int height = 1; height <= kCachedSide; ++height) {
        for (int row = 0; row < height; ++row) {
          rows_[Index(width, height) + static_cast<std::size_t>(row)] = EllipseRowAt(width, height, row);
        }
      }
    }
  }

  // Null when the box is larger than the cache holds.
  const EllipseRowRuns* Rows(int width, int height) const {
    return width <= kCachedSide && height <= kCachedSide ? &rows_[Index(width, height)] : nullptr;
  }

private:
  static std::size_t Index(int width, int height) {
    return (static_cast<std::size_t>(width - 1) * kCachedSide + static_cast<std::size_t>(height - 1)) * kCachedSide;
  }

  std::array<EllipseRowRuns, kCachedSide * kCachedSide * kCachedSide> rows_{};
};

} // namespace

PixelBuffer PixelSurface::Allocate(int width, int height, std::uint32_t background) const {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (memory_ == nullptr || count == 0) {
    return PixelBuffer(count, background);
  }
  PixelBuffer buffer = memory_->Allocate(width, height);
  std::fill(buffer.begin(), buffer.end(), background);
  return buffer;
}

void PixelSurface::Resize(int width, int height, TColor background) {
  width = std::max(width, 0);
  height = std::max(height, 0);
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
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
  dirty_.Resize(width, height, tileShift_);
  dirty_.MarkAll();
}

void PixelSurface::MoveTo(PixelMemory* memory, int tileShift) {
  memory_ = memory;
  tileShift_ = tileShift;
  PixelBuffer moved = Allocate(width_, height_, 0);
  std::copy(pixels_.begin(), pixels_.end(), moved.begin());
  pixels_.swap(moved);
  dirty_.Resize(width_, height_, tileShift_);
  dirty_.MarkAll();
}

TColor PixelSurface::Pixel(int x, int y) const {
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
  static const EllipseShapes kShapes;
  const EllipseRowRuns* cached = kShapes.Rows(width, height);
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
  dirty_.MarkRect(x1, y1, x2, y2);
}

void PixelSurface::Clear(TColor color) {
  std::fill(pixels_.begin(), pixels_.end(), ToRgb32(color));
  dirty_.MarkAll();
}

} // namespace platform
