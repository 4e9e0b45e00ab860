#include "raster/DirtyTiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using raster::DirtyTiles;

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

// Every case at the default tile size and at the 4 px tiles the shared-memory presenter asks for.
class DirtyTiles_ : public testing::TestWithParam<int> {
protected:
  const int shift = GetParam();
  const int T = 1 << shift;
};

TEST_P(DirtyTiles_, MergesNeighbouringTilesOfARowIntoOneRunClippedToTheSurface) {
  DirtyTiles tiles;
  tiles.Resize(5 * T + 3, 2 * T + 1, shift);
  tiles.Mark(0, 0);
  tiles.Mark(T + 1, 3);        // joins the first tile's run
  tiles.Mark(3 * T, T - 1);    // a run of its own
  tiles.Mark(5 * T + 2, 2 * T); // the partial last tile, bottom row
  EXPECT_EQ(Drain(tiles), (std::vector<TileRun>{{0, 0, 2 * T, T}, {3 * T, 0, T, T}, {5 * T, 2 * T, 3, 1}}));
  EXPECT_TRUE(tiles.Empty());
  EXPECT_TRUE(Drain(tiles).empty()) << "draining clears the map";
}

TEST_P(DirtyTiles_, RunsCrossWordBoundaries) {
  DirtyTiles tiles;
  tiles.Resize(200 * T, T, shift);
  tiles.MarkRect(60 * T, 0, 70 * T, 1);
  tiles.MarkRect(127 * T, 0, 129 * T, 1);
  tiles.Mark(199 * T, 0);
  EXPECT_EQ(Drain(tiles), (std::vector<TileRun>{{60 * T, 0, 10 * T, T}, {127 * T, 0, 2 * T, T}, {199 * T, 0, T, T}}));
}

TEST_P(DirtyTiles_, MarkRectIsHalfOpenAndClipped) {
  DirtyTiles tiles;
  tiles.Resize(4 * T, 4 * T, shift);
  tiles.MarkRect(T - 2, T, T, T + 1); // ends exactly on a tile edge
  tiles.MarkRect(-50, -50, 1, 1);
  tiles.MarkRect(4 * T, 0, 9 * T, T); // wholly outside
  EXPECT_EQ(Drain(tiles), (std::vector<TileRun>{{0, 0, T, T}, {0, T, T, T}}));
  tiles.MarkAll();
  EXPECT_EQ(Drain(tiles).size(), 4U);
}

TEST_P(DirtyTiles_, DrainJoinedJoinsRunsOfARowUpToTheGapAndNoFurther) {
  DirtyTiles tiles;
  tiles.Resize(40 * T, 3 * T, shift);
  tiles.Mark(0, 0);
  tiles.Mark(3 * T, 0);  // 2 tiles after the first run: joined at a gap of 2 tiles
  tiles.Mark(7 * T, 0);  // 3 tiles after that: a run of its own
  tiles.Mark(8 * T, T);  // the next row: never joined to the row above
  tiles.Mark(39 * T, T); // far along the same row
  std::vector<TileRun> runs;
  tiles.DrainJoined(2 * T, [&](int x, int y, int w, int h) { runs.push_back({x, y, w, h}); });
  EXPECT_EQ(runs, (std::vector<TileRun>{{0, 0, 4 * T, T}, {7 * T, 0, T, T}, {8 * T, T, T, T}, {39 * T, T, T, T}}));
  EXPECT_TRUE(tiles.Empty());
}

INSTANTIATE_TEST_SUITE_P(TileSizes, DirtyTiles_, testing::Values(DirtyTiles::kTileShift, 2),
                         [](const auto& p) { return std::to_string(1 << p.param) + "px"; });

TEST(DirtyTiles, DefaultsToTheTileSizeThatSuitsQtsPainting) {
  DirtyTiles tiles;
  tiles.Resize(100, 100);
  EXPECT_EQ(tiles.TileSize(), DirtyTiles::kTileSize);
}

// Include takes another map of the same surface, its tiles the same size, smaller or larger, and
// leaves it as it was; Clear forgets everything.
TEST(DirtyTiles, IncludeMarksEveryTileOverlappingAMarkedTileOfTheOtherMap) {
  struct Case {
    int shift, otherShift;
    std::vector<std::pair<int, int>> marks; // pixels marked in the other map
    std::vector<TileRun> runs;              // this map's runs afterwards
  };
  const std::vector<Case> cases{
      {4, 4, {{0, 0}, {17, 3}, {100, 40}, {129, 99}}, {{0, 0, 32, 16}, {96, 32, 16, 16}, {128, 96, 2, 4}}},
      {4, 2, {{3, 3}, {4, 4}, {20, 0}, {127, 17}, {129, 99}}, {{0, 0, 32, 16}, {112, 16, 16, 16}, {128, 96, 2, 4}}},
      {2, 4, {{5, 5}, {129, 99}}, {{0, 0, 16, 4}, {0, 4, 16, 4}, {0, 8, 16, 4}, {0, 12, 16, 4}, {128, 96, 2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(1 << c.shift) + " px from " + std::to_string(1 << c.otherShift) + " px");
    DirtyTiles tiles;
    tiles.Resize(130, 100, c.shift);
    DirtyTiles other;
    other.Resize(130, 100, c.otherShift);
    tiles.Include(other);
    EXPECT_TRUE(tiles.Empty()) << "an empty map adds nothing";
    for (const auto& [x, y] : c.marks) {
      other.Mark(x, y);
    }
    tiles.Include(other);
    EXPECT_FALSE(other.Empty()) << "the other map is left as it was";
    EXPECT_EQ(Drain(tiles), c.runs);
    other.Clear();
    EXPECT_TRUE(other.Empty());
    EXPECT_TRUE(Drain(other).empty()) << "a cleared map drains nothing";
  }
}

} // namespace
