/*
 * Checks the drawing surface by what can be read back from it: its pixels, its dirty region and
 * the memory it draws into. Figures are compared as text, so a failure shows the shape that was
 * drawn. Tests of memory hand in their own allocator or owner, which records what was allocated or
 * given back. The dirty region is drained before a step under test, so that what it holds
 * afterwards comes from that step alone.
 */
#include "raster/PixelSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace raster;

namespace {

// TColor keeps red in its low byte, so 0x0000FF is pure red, not blue.
constexpr TColor kPen = 0x0000FF;
constexpr TColor kFill = 0x00FF00;

// The surface around a figure as text: '.' black, 'o' pen, '#' fill.
std::string Picture(const PixelSurface& s, int x0, int y0, int w, int h) {
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const TColor c = s.Pixel(x, y);
      // A colour that is none of the three shows as '?', so a wrong colour fails the comparison
      // instead of passing for black, pen or fill.
      out += c == clBlack ? '.' : c == kPen ? 'o' : c == kFill ? '#' : '?';
    }
    // The last row ends in a line break too, so the expected pictures must as well.
    out += '\n';
  }
  return out;
}

struct EllipseCase {
  // Width and height of the box alike; the picture therefore has size + 2 rows and columns.
  int size;
  const char* picture; // the box with one pixel of margin all round
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case.
void PrintTo(const EllipseCase& c, std::ostream* os) { *os << c.size << "x" << c.size << "\n" << c.picture; }

class EllipseShapes : public testing::TestWithParam<EllipseCase> {};

TEST_P(EllipseShapes, OutlineInPenFillInsideNothingOutsideTheHalfOpenBox) {
  const int n = GetParam().size;
  PixelSurface s;
  s.Resize(20, 20);
  // The right and bottom edges are excluded: for size 3 the figure takes columns 5 to 7 and rows 6
  // to 8. The picture then covers columns 4 to 8 and rows 5 to 9. Different x and y origins make
  // swapped coordinates show up.
  s.Ellipse(5, 6, 5 + n, 6 + n, kPen, kFill);
  EXPECT_EQ(Picture(s, 4, 5, n + 2, n + 2), GetParam().picture);
}

// Size 3 keeps its corners and has a single fill pixel; from size 4 on the corners stay black. The
// name function may return only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, EllipseShapes,
                         testing::Values(EllipseCase{3, ".....\n"
                                                        ".ooo.\n"
                                                        ".o#o.\n"
                                                        ".ooo.\n"
                                                        ".....\n"},
                                         EllipseCase{4, "......\n"
                                                        "..oo..\n"
                                                        ".o##o.\n"
                                                        ".o##o.\n"
                                                        "..oo..\n"
                                                        "......\n"},
                                         EllipseCase{5, ".......\n"
                                                        "..ooo..\n"
                                                        ".o###o.\n"
                                                        ".o###o.\n"
                                                        ".o###o.\n"
                                                        "..ooo..\n"
                                                        ".......\n"},
                                         EllipseCase{6, "........\n"
                                                        "..oooo..\n"
                                                        ".o####o.\n"
                                                        ".o####o.\n"
                                                        ".o####o.\n"
                                                        ".o####o.\n"
                                                        "..oooo..\n"
                                                        "........\n"},
                                         EllipseCase{7, ".........\n"
                                                        "...ooo...\n"
                                                        "..o###o..\n"
                                                        ".o#####o.\n"
                                                        ".o#####o.\n"
                                                        ".o#####o.\n"
                                                        "..o###o..\n"
                                                        "...ooo...\n"
                                                        ".........\n"}),
                         [](const auto& p) { return "Box" + std::to_string(p.param.size); });

TEST(PixelSurface, ABlackEllipseErasesExactlyWhatTheSameBoxDrew) {
  // The reference comes from a surface that was never resized, so all its 144 reads must work
  // without any call to Resize.
  const std::string black = Picture(PixelSurface{}, 0, 0, 12, 12);
  for (int n = 3; n <= 7; ++n) {
    PixelSurface s;
    s.Resize(12, 12);
    // The largest box ends before column 9 and row 10, so clipping plays no part on a 12 by 12
    // surface.
    s.Ellipse(2, 3, 2 + n, 3 + n, kPen, kFill);
    s.Ellipse(2, 3, 2 + n, 3 + n, clBlack, clBlack);
    EXPECT_EQ(Picture(s, 0, 0, 12, 12), black) << "size " << n;
  }
}

TEST(PixelSurface, DropsPixelsAndClipsFiguresOutsideTheSurface) {
  PixelSurface s;
  s.Resize(4, 3);
  // Empties the region after Resize, so that Empty() below speaks of the SetPixel calls alone.
  s.Dirty().Drain([](int, int, int, int) {});
  // One step past each of the four edges, then points far away. With 1 << 30 an index computed as
  // y * width in int would overflow, so the bounds must be checked first.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {-100000, 7}, {1 << 30, 1 << 30}}) {
    s.SetPixel(x, y, kFill);
  }
  EXPECT_TRUE(s.Dirty().Empty()) << "nothing off the surface counts as changed";
  // The 5 by 5 box covers -3 to 1 on both axes. Its last two columns and rows land at 0 and 1,
  // which gives "#o" above "o." in the expected picture.
  s.Ellipse(-3, -3, 2, 2, kPen, kFill); // only its lower right quarter is on the surface
  // The box starts at column 3, the last one on the surface. Its 7 rows start at -2, so rows 2 to
  // 4 of the size 7 shape are seen, where the left edge is pen.
  s.Ellipse(3, -2, 10, 5, kPen, kFill); // only its left edge is
  EXPECT_EQ(Picture(s, 0, 0, 4, 3), "#o.o\n"
                                    "o..o\n"
                                    "...o\n");
}

TEST(PixelSurface, StoresPackedColoursAsRgb32AndKeepsThePictureOnResize) {
  PixelSurface s;
  s.Resize(2, 2);
  s.SetPixel(1, 1, 0x00BB8811); // blue BB, green 88, red 11
  // Pixel (1, 1) of a surface 2 wide is at index 1 * 2 + 1 = 3. The stored word has red and blue
  // swapped against TColor and a full top byte.
  EXPECT_EQ(s.Bits()[3], 0xFF1188BBU);
  EXPECT_EQ(s.Pixel(1, 1), 0x00BB8811);
  // A row grows from 2 to 3 pixels, so (1, 1) moves from index 3 to 4: the picture must be copied
  // row by row, not as one block.
  s.Resize(3, 3);
  EXPECT_EQ(s.Pixel(1, 1), 0x00BB8811);
  EXPECT_EQ(s.Pixel(2, 2), clBlack);
  // Shrinking drops everything but (0, 0), so the old colour at (1, 1) must not come back when the
  // surface grows again.
  s.Resize(1, 1);
  s.Resize(3, 3, kFill);
  EXPECT_EQ(s.Pixel(0, 0), clBlack) << "kept";
  EXPECT_EQ(s.Pixel(1, 1), kFill) << "new area in the background colour";
}

// Memory of a presenter's own, as a presenter sharing it with the window system provides it.
class VectorMemory final : public PixelMemory {
public:
  // The vector keeps its size after construction, so the pointer given to the buffer stays valid
  // for as long as the owner lives, even when the owner's unique_ptr is moved.
  class Owner final : public PixelBuffer::Owner {
  public:
    explicit Owner(std::size_t count) : pixels(count, 0xDEADBEEFU) {} // garbage the surface must fill
    std::vector<std::uint32_t> pixels;
  };

  PixelBuffer Allocate(int width, int height) override {
    ++allocations;
    auto owner = std::make_unique<Owner>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Pointer and count are read before the owner is moved. Inside the call's argument list the
    // order of evaluation is not fixed, and the owner might already be gone.
    std::uint32_t* pixels = owner->pixels.data();
    const std::size_t count = owner->pixels.size();
    last = pixels;
    return PixelBuffer(pixels, count, std::move(owner));
  }

  int allocations = 0;
  // Kept for comparing addresses only, since the buffer it points into may have been released.
  const std::uint32_t* last = nullptr;
};

TEST(PixelSurface, MovesItsPictureIntoAPresentersMemoryAndKeepsItThereAcrossResizes) {
  PixelSurface s;
  s.Resize(40, 30, kFill);
  s.SetPixel(3, 4, kPen);
  s.Dirty().Drain([](int, int, int, int) {});
  VectorMemory memory;
  s.MoveTo(&memory, 2);
  EXPECT_EQ(memory.allocations, 1);
  EXPECT_EQ(s.Bits(), memory.last) << "the pixels live in the presenter's memory";
  EXPECT_EQ(s.Pixel(3, 4), kPen);
  EXPECT_EQ(s.Pixel(39, 29), kFill);
  EXPECT_EQ(s.Dirty().TileSize(), 4);
  int changed = 0;
  // The areas add up to 1200 only if the rectangles neither overlap nor reach past the picture; 30
  // rows are not a whole number of tiles of 4.
  s.Dirty().Drain([&](int, int, int w, int h) { changed += w * h; });
  EXPECT_EQ(changed, 40 * 30) << "the whole picture counts as changed once moved";

  s.Resize(50, 30, clBlack);
  EXPECT_EQ(memory.allocations, 2);
  EXPECT_EQ(s.Bits(), memory.last);
  EXPECT_EQ(s.Pixel(3, 4), kPen) << "kept";
  EXPECT_EQ(s.Pixel(45, 10), clBlack) << "new area in the background colour, not what the memory held";
  EXPECT_EQ(s.Dirty().TileSize(), 4) << "the presenter's tile size stays";

  s.Dirty().Drain([](int, int, int, int) {});
  const auto* before = s.Bits();
  s.MoveTo(&memory, 2);
  EXPECT_EQ(memory.allocations, 2) << "already there: nothing allocated or copied";
  EXPECT_EQ(s.Bits(), before);
  EXPECT_EQ(s.Pixel(3, 4), kPen);
  changed = 0;
  s.Dirty().Drain([&](int, int, int w, int h) { changed += w * h; });
  EXPECT_EQ(changed, 50 * 30) << "still the whole picture to show";
}

// Borrowed memory that counts how often it is given back.
class CountedOwner final : public PixelBuffer::Owner {
public:
  explicit CountedOwner(int& releases) : releases_(releases) {}
  ~CountedOwner() override { ++releases_; }
  // A copy would count a second release of the same memory.
  CountedOwner(const CountedOwner&) = delete;
  CountedOwner& operator=(const CountedOwner&) = delete;

private:
  int& releases_;
};

TEST(PixelBuffer, AMoveLeavesTheSourceEmptyAndHandsOverTheMemoryOnce) {
  std::vector<std::uint32_t> memory(6, 0x123456U);
  int releases = 0;
  // The vector still owns the storage here; the owner object merely counts the release, so the
  // vector must outlive the buffers.
  PixelBuffer source(memory.data(), memory.size(), std::make_unique<CountedOwner>(releases));

  PixelBuffer moved(std::move(source));
  EXPECT_EQ(moved.data(), memory.data());
  EXPECT_EQ(moved.size(), 6U);
  EXPECT_EQ(source.data(), nullptr) << "no pointer left into memory that is no longer the source's";
  EXPECT_EQ(source.size(), 0U);
  EXPECT_EQ(source.begin(), source.end());

  // The target starts with memory of its own, so the assignment has something to let go of before
  // it takes over the borrowed pixels.
  PixelBuffer heap(4, 0xFFU);
  heap = std::move(moved);
  EXPECT_EQ(heap.data(), memory.data()) << "assigned";
  EXPECT_EQ(moved.data(), nullptr);
  EXPECT_EQ(moved.size(), 0U);
  EXPECT_EQ(releases, 0) << "the memory is still in use";

  heap = PixelBuffer(4, 0xFFU);
  EXPECT_EQ(releases, 1) << "given back once, when the buffer holding it lets go";
  EXPECT_EQ(heap.size(), 4U);
  EXPECT_EQ(heap[3], 0xFFU);
}

} // namespace
