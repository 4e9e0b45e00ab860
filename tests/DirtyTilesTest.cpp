#include "platform/DirtyTiles.h"

#include <gtest/gtest.h>

#include <vector>

using platform::DirtyTiles;

namespace {

struct TileRun {
  int x, y, w, h;
  bool operator==(const TileRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TileRun& r) {
  return os << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}";
}

std::vector<TileRun> Drain(DirtyTiles& tiles) {
  std::vector<TileRun> runs;
  tiles.Drain([&](int x, int y, int w, int h) { runs.push_back({x, y, w, h}); });
  return runs;
}

constexpr int T = DirtyTiles::kTileSize;

TEST(DirtyTiles, MergesNeighbouringTilesOfARowIntoOneRunClippedToTheSurface) {
  DirtyTiles tiles;
  tiles.Resize(5 * T + 3, 2 * T + 1);
  tiles.Mark(0, 0);
  tiles.Mark(T + 1, 3);        // joins the first tile's run
  tiles.Mark(3 * T, T - 1);    // a run of its own
  tiles.Mark(5 * T + 2, 2 * T); // the partial last tile, bottom row
  EXPECT_EQ(Drain(tiles), (std::vector<TileRun>{{0, 0, 2 * T, T}, {3 * T, 0, T, T}, {5 * T, 2 * T, 3, 1}}));
  EXPECT_TRUE(tiles.Empty());
  EXPECT_TRUE(Drain(tiles).empty()) << "draining clears the map";
}

TEST(DirtyTiles, RunsCrossWordBoundaries) {
  DirtyTiles tiles;
  tiles.Resize(200 * T, T);
  tiles.MarkRect(60 * T, 0, 70 * T, 1);
  tiles.MarkRect(127 * T, 0, 129 * T, 1);
  tiles.Mark(199 * T, 0);
  EXPECT_EQ(Drain(tiles), (std::vector<TileRun>{{60 * T, 0, 10 * T, T}, {127 * T, 0, 2 * T, T}, {199 * T, 0, T, T}}));
}

TEST(DirtyTiles, MarkRectIsHalfOpenAndClipped) {
  DirtyTiles tiles;
  tiles.Resize(4 * T, 4 * T);
  tiles.MarkRect(T - 2, T, T, T + 1); // ends exactly on a tile edge
  tiles.MarkRect(-50, -50, 1, 1);
  tiles.MarkRect(4 * T, 0, 9 * T, T); // wholly outside
  EXPECT_EQ(Drain(tiles), (std::vector<TileRun>{{0, 0, T, T}, {0, T, T, T}}));
  tiles.MarkAll();
  EXPECT_EQ(Drain(tiles).size(), 4U);
}

} // namespace
