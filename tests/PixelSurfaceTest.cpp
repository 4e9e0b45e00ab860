/*
 * Checks a drawing surface by comparing it with small text pictures, with raw pixel words and with
 * the rectangles its change tracker hands out. The first tests draw ellipses and single pixels and
 * read them back through Pixel(). The middle ones give the surface memory filled with a garbage
 * value, so any pixel it fails to write shows up, and replay lists of steps twice to show that
 * when the pixels are made does not alter the result. The last test follows one block of borrowed
 * memory through moves between buffers and counts its release. Tests that look at changes drain
 * the tracker first, because a drain empties it.
 */
#include "raster/PixelSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace raster;

namespace {

// Red sits in the lowest byte of a TColor and blue in the third, so this is pure red and kFill
// pure green.
constexpr TColor kPen = 0x0000FF;
constexpr TColor kFill = 0x00FF00;

// The surface around a figure as text: '.' black, 'o' pen, '#' fill.
std::string Picture(const PixelSurface& s, int x0, int y0, int w, int h) {
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const TColor c = s.Pixel(x, y);
      // Any colour other than the three expected becomes '?', which no expected picture contains,
      // so a blended or garbage pixel fails the comparison.
      out += c == clBlack ? '.' : c == kPen ? 'o' : c == kFill ? '#' : '?';
    }
    out += '\n';
  }
  return out;
}

struct EllipseCase {
  int size;
  const char* picture; // the box with one pixel of margin all round
};

// GoogleTest finds this by argument lookup and prints the expected shape on a failure; the line
// break lets the picture start in the first column.
void PrintTo(const EllipseCase& c, std::ostream* os) { *os << c.size << "x" << c.size << "\n" << c.picture; }

class EllipseShapes : public testing::TestWithParam<EllipseCase> {};

TEST_P(EllipseShapes, OutlineInPenFillInsideNothingOutsideTheHalfOpenBox) {
  const int n = GetParam().size;
  PixelSurface s;
  s.Resize(20, 20);
  // The right and bottom edges lie outside the box. With n = 3 it covers columns 5 to 7 and rows 6
  // to 8, and the 5 by 5 picture taken from (4, 5) shows one untouched pixel on each side.
  s.Ellipse(5, 6, 5 + n, 6 + n, kPen, kFill);
  EXPECT_EQ(Picture(s, 4, 5, n + 2, n + 2), GetParam().picture);
}

// The name generator turns the size into the test's name, such as Box3, so each size may appear
// only once.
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
  // A surface that was never sized serves as the reference, which relies on Pixel() answering
  // clBlack for coordinates off the surface.
  const std::string black = Picture(PixelSurface{}, 0, 0, 12, 12);
  for (int n = 3; n <= 7; ++n) {
    PixelSurface s;
    s.Resize(12, 12);
    s.Ellipse(2, 3, 2 + n, 3 + n, kPen, kFill);
    // Pen and fill are both black here, so one pixel of the first figure that this call does not
    // cover stays visible as 'o' or '#'.
    s.Ellipse(2, 3, 2 + n, 3 + n, clBlack, clBlack);
    EXPECT_EQ(Picture(s, 0, 0, 12, 12), black) << "size " << n;
  }
}

TEST(PixelSurface, DropsPixelsAndClipsFiguresOutsideTheSurface) {
  PixelSurface s;
  s.Resize(4, 3);
  // Empties whatever the resize recorded, so that the check after the loop sees only what the
  // SetPixel calls add.
  s.Dirty().Drain([](int, int, int, int) {});
  // (4, 0) and (0, 3) are the first column and row past a 4 by 3 surface. The last pair needs the
  // bounds check before any index is computed: 2^30 * 4 is 2^32, too large for a 32-bit int.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {-100000, 7}, {1 << 30, 1 << 30}}) {
    s.SetPixel(x, y, kFill);
  }
  EXPECT_TRUE(s.Dirty().Empty()) << "nothing off the surface counts as changed";
  // Box columns and rows 3 and 4 land on surface columns and rows 0 and 1. In the size 5 shape
  // those are "#o" above "o" and a blank corner, the top left of the expected picture.
  s.Ellipse(-3, -3, 2, 2, kPen, kFill); // only its lower right quarter is on the surface
  s.Ellipse(3, -2, 10, 5, kPen, kFill); // only its left edge is
  EXPECT_EQ(Picture(s, 0, 0, 4, 3), "#o.o\n"
                                    "o..o\n"
                                    "...o\n");
}

TEST(PixelSurface, StoresPackedColoursAsRgb32AndKeepsThePictureOnResize) {
  PixelSurface s;
  s.Resize(2, 2);
  s.SetPixel(1, 1, 0x00BB8811); // blue BB, green 88, red 11
  // Pixel (1, 1) of a surface 2 wide is at index 1 * 2 + 1 = 3. The stored word has red above
  // blue, the reverse of TColor, with FF in the top byte.
  EXPECT_EQ(s.Bits()[3], 0xFF1188BBU);
  EXPECT_EQ(s.Pixel(1, 1), 0x00BB8811);
  s.Resize(3, 3);
  EXPECT_EQ(s.Pixel(1, 1), 0x00BB8811);
  EXPECT_EQ(s.Pixel(2, 2), clBlack);
  // Shrinking discards what falls outside: (1, 1) held 0x00BB8811, yet after growing again it has
  // the new background, while (0, 0) survives.
  s.Resize(1, 1);
  s.Resize(3, 3, kFill);
  EXPECT_EQ(s.Pixel(0, 0), clBlack) << "kept";
  EXPECT_EQ(s.Pixel(1, 1), kFill) << "new area in the background colour";
}

// Memory of a presenter's own, as a presenter sharing it with the window system provides it.
class VectorMemory final : public PixelMemory {
public:
  // The vector lives as long as the buffer holds its owner, so the pixels outlast the Allocate
  // call that made them.
  class Owner final : public PixelBuffer::Owner {
  public:
    explicit Owner(std::size_t count) : pixels(count, 0xDEADBEEFU) {} // garbage the surface must fill
    std::vector<std::uint32_t> pixels;
  };

  PixelBuffer Allocate(int width, int height) override {
    ++allocations;
    auto owner = std::make_unique<Owner>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Pointer and count are taken before the owner is handed over. Read inside the constructor
    // call they could come after the move, when `owner` is already null, as the order of
    // evaluating arguments is unspecified.
    std::uint32_t* pixels = owner->pixels.data();
    const std::size_t count = owner->pixels.size();
    last = pixels;
    return PixelBuffer(pixels, count, std::move(owner));
  }

  int allocations = 0;
  // Where the latest buffer starts. It is only compared with Bits() to tell where the pixels live;
  // it owns nothing and must not be read through.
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
  // The 2 given to MoveTo comes out as a tile size of 4.
  EXPECT_EQ(s.Dirty().TileSize(), 4);
  int changed = 0;
  // The areas add up to 1200 only if the rectangles neither overlap nor reach past the surface: 30
  // rows are not a multiple of 4, and unclipped tiles would give 40 * 32 = 1280.
  s.Dirty().Drain([&](int, int, int w, int h) { changed += w * h; });
  EXPECT_EQ(changed, 40 * 30) << "the whole picture counts as changed once moved";

  s.Resize(50, 30, clBlack);
  EXPECT_EQ(memory.allocations, 2);
  EXPECT_EQ(s.Bits(), memory.last);
  EXPECT_EQ(s.Pixel(3, 4), kPen) << "kept";
  // Column 45 is among the ten that the resize from 40 to 50 added, so the fresh allocation held
  // the garbage value there.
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

// A surface that has its pixels made after every step must end up like one left to make them
// when it needs them: same pixels, same changes to show, whatever the steps were.
struct Step {
  enum Kind { Resize, Clear, SetPixel, Ellipse, MoveToMemory, MoveToHeap } kind;
  // What the numbers mean depends on the kind: width and height for Resize, a point for SetPixel,
  // the two corners of the box for Ellipse. The other kinds ignore them.
  int a = 0;
  int b = 0;
  int c = 0;
  int d = 0;
  TColor color = clBlack;
};

struct StepsCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.name; }

class MadeWhenNeeded : public testing::TestWithParam<StepsCase> {};

struct Outcome {
  std::vector<std::uint32_t> pixels;
  // Each change is {x, y, w, h} in the order drained, so two outcomes are equal only if their
  // rectangles also come in the same order.
  std::vector<std::vector<int>> changes;
  int width = 0;
  int height = 0;
  std::string read; // Pixel() at a few places after every step
};

// Replays the steps on a fresh surface with memory of its own, so two runs share nothing. With
// `makeEveryStep` the call to Bits() forces the pixels into being after each step; otherwise that
// call comes only at the end.
Outcome Follow(const std::vector<Step>& steps, bool makeEveryStep) {
  PixelSurface s;
  VectorMemory memory;
  Outcome out;
  for (const Step& step : steps) {
    switch (step.kind) {
    case Step::Resize: s.Resize(step.a, step.b, step.color); break;
    case Step::Clear: s.Clear(step.color); break;
    case Step::SetPixel: s.SetPixel(step.a, step.b, step.color); break;
    case Step::Ellipse: s.Ellipse(step.a, step.b, step.c, step.d, kPen, step.color); break;
    case Step::MoveToMemory: s.MoveTo(&memory, 2); break;
    case Step::MoveToHeap: s.MoveTo(nullptr, 4); break;
    }
    if (makeEveryStep) {
      s.Bits();
    }
    // (-1, 0) is off every surface and (9, 7) is off the smaller ones, so the answers for missing
    // pixels are compared too.
    for (auto [x, y] : {std::pair{0, 0}, {3, 2}, {9, 7}, {-1, 0}}) {
      out.read += std::to_string(s.Pixel(x, y)) + ",";
    }
  }
  const std::uint32_t* bits = s.Bits();
  out.pixels.assign(bits, bits + static_cast<std::ptrdiff_t>(s.Width()) * s.Height());
  s.Dirty().Drain([&](int x, int y, int w, int h) { out.changes.push_back({x, y, w, h}); });
  out.width = s.Width();
  out.height = s.Height();
  return out;
}

// The run that makes its pixels at every step is the reference for the other one.
TEST_P(MadeWhenNeeded, EndsAsASurfaceMadeAtEveryStep) {
  const Outcome lazy = Follow(GetParam().steps, false);
  const Outcome eager = Follow(GetParam().steps, true);
  EXPECT_EQ(lazy.width, eager.width);
  EXPECT_EQ(lazy.height, eager.height);
  EXPECT_EQ(lazy.read, eager.read) << "pixels read along the way";
  EXPECT_TRUE(lazy.pixels == eager.pixels) << "the pixels at the end";
  EXPECT_EQ(lazy.changes, eager.changes) << "the changes left to show";
}

// The same value as kPen, so an ellipse's outline would not show on a red ground.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGrey = 0xF0F0F0;
Step Sized(int w, int h, TColor background) { return {Step::Resize, w, h, 0, 0, background}; }
Step Cleared(TColor color) { return {Step::Clear, 0, 0, 0, 0, color}; }
Step Dot(int x, int y) { return {Step::SetPixel, x, y, 0, 0, kFill}; }
Step Oval(int x1, int y1, int x2, int y2) { return {Step::Ellipse, x1, y1, x2, y2, kFill}; }
const Step kToMemory{Step::MoveToMemory};
const Step kToHeap{Step::MoveToHeap};

// Case names become test names, so they must be unique and free of spaces. In GrownInAnotherColour
// the cut to 4 by 3 leaves 12 grey pixels, and growing to 10 by 8 adds 68 in kFill; no red may
// come back.
INSTANTIATE_TEST_SUITE_P(
    Steps, MadeWhenNeeded,
    testing::Values(
        // As a form starts: its design size in the default colour, its own colour, the screen's
        // width, then height, then a presenter with memory of its own, then the first tick.
        StepsCase{"FormStart",
                  {Sized(6, 4, kGrey), Cleared(clBlack), Sized(12, 4, clBlack), Sized(12, 9, clBlack), kToMemory,
                   Dot(3, 2), Oval(5, 3, 10, 8)}},
        StepsCase{"QtPaintingStart", {Sized(6, 4, kGrey), Cleared(clBlack), Sized(12, 9, clBlack), kToHeap, Dot(9, 7)}},
        StepsCase{"GrownInAnotherColour", {Sized(6, 4, kGrey), Sized(12, 9, kRed), Sized(4, 3, clBlack), Sized(10, 8, kFill)}},
        StepsCase{"DrawnBeforeShown", {Sized(12, 9, kGrey), Oval(-3, -3, 5, 4), Sized(14, 9, kGrey), kToMemory}},
        StepsCase{"WrittenOnlyOffTheSurface",
                  {Sized(12, 9, kGrey), Dot(-1, 3), Dot(12, 0), Oval(20, 20, 30, 30), Cleared(kRed)}},
        StepsCase{"ShrunkToNothingAndGrownAgain",
                  {Sized(12, 9, kGrey), Dot(3, 2), Sized(0, 9, kGrey), Sized(12, 9, kRed), kToMemory, Sized(0, 0, kRed),
                   Sized(12, 9, kGrey)}},
        StepsCase{"ClearedAfterDrawing",
                  {Sized(12, 9, kGrey), Dot(3, 2), Cleared(kRed), Sized(13, 9, kRed), kToMemory, kToHeap}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PixelSurface, PixelsMadeInAPresentersMemoryAreTheSurfacesColourNotWhatTheMemoryHeld) {
  PixelSurface s;
  s.Resize(6, 4, kGrey);
  s.Clear(clBlack);
  s.Resize(40, 4, clBlack);
  s.Resize(40, 30, clBlack);
  VectorMemory memory;
  s.MoveTo(&memory, 2);
  EXPECT_EQ(memory.allocations, 1) << "made once, where they live";
  // Must hold before the comparison below, which reads 1200 words through Bits().
  ASSERT_EQ(s.Bits(), memory.last);
  const std::vector<std::uint32_t> black(40 * 30, ToRgb32(clBlack));
  EXPECT_TRUE(std::equal(black.begin(), black.end(), s.Bits()));
}

// Borrowed memory that counts how often it is given back.
class CountedOwner final : public PixelBuffer::Owner {
public:
  explicit CountedOwner(int& releases) : releases_(releases) {}
  // Counts only and frees nothing, since the memory belongs to the test. A copy would count a
  // second release, hence the deleted copy operations.
  ~CountedOwner() override { ++releases_; }
  CountedOwner(const CountedOwner&) = delete;
  CountedOwner& operator=(const CountedOwner&) = delete;

private:
  int& releases_;
};

TEST(PixelBuffer, AMoveLeavesTheSourceEmptyAndHandsOverTheMemoryOnce) {
  std::vector<std::uint32_t> memory(6, 0x123456U);
  // Declared before the buffers, so the counter and the memory outlive every owner that refers to
  // them.
  int releases = 0;
  PixelBuffer source(memory.data(), memory.size(), std::make_unique<CountedOwner>(releases));

  PixelBuffer moved(std::move(source));
  EXPECT_EQ(moved.data(), memory.data());
  EXPECT_EQ(moved.size(), 6U);
  // Reading a moved-from buffer is intended here: PixelBuffer promises an empty state, not merely
  // a valid one.
  EXPECT_EQ(source.data(), nullptr) << "no pointer left into memory that is no longer the source's";
  EXPECT_EQ(source.size(), 0U);
  EXPECT_EQ(source.begin(), source.end());

  PixelBuffer heap(4, 0xFFU);
  // `heap` had four pixels of its own, which this assignment replaces; the borrowed memory changes
  // hands a second time without being released.
  heap = std::move(moved);
  EXPECT_EQ(heap.data(), memory.data()) << "assigned";
  EXPECT_EQ(moved.data(), nullptr);
  EXPECT_EQ(moved.size(), 0U);
  EXPECT_EQ(releases, 0) << "the memory is still in use";

  // Assigning over the buffer destroys the CountedOwner it held, the only release in the test.
  heap = PixelBuffer(4, 0xFFU);
  EXPECT_EQ(releases, 1) << "given back once, when the buffer holding it lets go";
  EXPECT_EQ(heap.size(), 4U);
  EXPECT_EQ(heap[3], 0xFFU);
}

} // namespace
