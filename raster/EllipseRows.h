#pragma once

namespace raster {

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

// Row `row` of the ellipse inscribed in a width x height box, worked out now.
EllipseRowRuns EllipseRowAt(int width, int height, int row);

// All rows of the box's ellipse, worked out once at start for every box up to 8 x 8 px; null
// for a larger box.
const EllipseRowRuns* CachedEllipseRows(int width, int height);

} // namespace raster
