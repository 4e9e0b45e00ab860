#include "platform/PixelSurface.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct RowSpan {
  int first = 0; // columns relative to the rectangle, inclusive
  int last = -1;
  bool Contains(int c) const { return c >= first && c <= last; }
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

} // namespace

void PixelSurface::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) {
    return;
  }
  std::vector<std::uint32_t> resized(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                     ToRgb32(clBlack));
  const int keepW = std::min(width, width_);
  const int keepH = std::min(height, height_);
  for (int y = 0; y < keepH; ++y) {
    const auto* from = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    std::copy(from, from + keepW, resized.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  }
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
  dirty_.Resize(width, height);
  dirty_.MarkAll();
}

TColor PixelSurface::Pixel(int x, int y) const {
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) {
    return clBlack;
  }
  return FromRgb32(pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)]);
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
  auto* row = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  std::fill(row + from, row + to, rgb);
}

void PixelSurface::Ellipse(int x1, int y1, int x2, int y2, TColor pen, TColor fill) {
  const int width = x2 - x1;
  const int height = y2 - y1;
  if (width <= 0 || height <= 0) {
    return;
  }
  const std::uint32_t penRgb = ToRgb32(pen);
  const std::uint32_t fillRgb = ToRgb32(fill);
  RowSpan above;
  RowSpan here = EllipseRow(width, height, 0);
  for (int row = 0; row < height; ++row) {
    const RowSpan below = EllipseRow(width, height, row + 1);
    const int y = y1 + row;
    // A pixel belongs to the outline when one of its four neighbours lies outside the figure;
    // rows are convex, so the interior of a row is one run between two outline runs.
    int c = here.first;
    while (c <= here.last) {
      const bool interior = c > here.first && c < here.last && above.Contains(c) && below.Contains(c);
      int run = c + 1;
      while (run <= here.last &&
             (run > here.first && run < here.last && above.Contains(run) && below.Contains(run)) == interior) {
        ++run;
      }
      Span(x1 + c, y, run - c, interior ? fillRgb : penRgb);
      c = run;
    }
    above = here;
    here = below;
  }
  dirty_.MarkRect(x1, y1, x2, y2);
}

void PixelSurface::Clear(TColor color) {
  std::fill(pixels_.begin(), pixels_.end(), ToRgb32(color));
  dirty_.MarkAll();
}

} // namespace platform
