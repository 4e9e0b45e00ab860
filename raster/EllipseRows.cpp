#include "raster/EllipseRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace raster {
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

const EllipseRowRuns* CachedEllipseRows(int width, int height) {
  static const EllipseShapes kShapes;
  return kShapes.Rows(width, height);
}

} // namespace raster
