#pragma once

#include "particles/TickCanvas.h"
#include "particles/ParticleTable.h"

#include <cmath>
#include <cstdint>
#include <string>

// The rules' own numbers, written out here rather than taken from the program.
namespace rules_as_written {
inline constexpr int kLargestSize = 7;             // px
inline constexpr double kFastestDrift = 9.0;       // px per tick: 0.9 boosted ten times
inline constexpr double kFastestRise = 30.0;       // px per tick: 3 boosted ten times
inline constexpr double kGravityMax = 99.0 / 5000.0; // px per tick, per tick
inline constexpr particles::PackedColor kWhite = 16777215;
} // namespace rules_as_written

// Where the bounds test lets the animation paint on a screen. Every call is made for a particle
// that passed it: X + 2 Size >= 0, Y + 2 Size >= 0, X <= ScreenWidth, Y <= ScreenHeight. The erase
// paints at that position, the draw one move further on. A move is at most 9 px sideways and
// 30 px up; down, a particle only falls after it turned at the top of its flight, still in
// bounds, so it has fallen at most ScreenHeight + 2 * 7 px by then, and under at most
// 0.0198 px per tick of gravity a step after a fall of d is below sqrt(2 * 0.0198 * d) plus two
// gravity steps. Truncation toward zero moves a coordinate by less than one pixel.
struct DrawArea {
  int minX;
  int maxX;
  int minY;
  int maxY;

  static DrawArea For(int width, int height) {
    using namespace rules_as_written;
    const double fall = std::sqrt(2.0 * kGravityMax * (height + 2.0 * kLargestSize)) + 2.0 * kGravityMax;
    return {static_cast<int>(std::floor(-2.0 * kLargestSize - kFastestDrift)) - 1,
            static_cast<int>(std::ceil(width + kFastestDrift)) + 1,
            static_cast<int>(std::floor(-2.0 * kLargestSize - kFastestRise)) - 1,
            static_cast<int>(std::ceil(height + fall)) + 1};
  }
  bool Contains(int x, int y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

// A canvas that checks every call the tick makes, and hands it on to another canvas if given
// one. It only counts and remembers the first fault: a long run checks millions of calls, and
// the test asks after each tick whether any went wrong.
class CheckingCanvas final : public particles::TickCanvas {
public:
  CheckingCanvas(DrawArea area, particles::TickCanvas* next = nullptr) : area_(area), next_(next) {}

  void SetPixel(int x, int y, particles::PackedColor color) override {
    ++shapes_;
    if (!area_.Contains(x, y)) {
      Fault("pixel outside the bounds area", x, y, color);
    }
    CheckColor(color, x, y);
    if (next_ != nullptr) {
      next_->SetPixel(x, y, color);
    }
  }

  void SetFillColor(particles::PackedColor color) override {
    CheckColor(color, 0, 0);
    if (next_ != nullptr) {
      next_->SetFillColor(color);
    }
  }

  void Ellipse(int x1, int y1, int x2, int y2) override {
    ++shapes_;
    // Trunc(X + Size) - Trunc(X) is Size, or Size - 1 where X is negative and X + Size is not.
    const int w = x2 - x1;
    const int h = y2 - y1;
    if (w < 2 || w > rules_as_written::kLargestSize || h < 2 || h > rules_as_written::kLargestSize ||
        !area_.Contains(x1, y1)) {
      EllipseFault(x1, y1, x2, y2);
    }
    if (next_ != nullptr) {
      next_->Ellipse(x1, y1, x2, y2);
    }
  }

  // Pixels and ellipses painted since the last call.
  long TakeShapes() {
    const long n = shapes_;
    shapes_ = 0;
    return n;
  }
  long Faults() const { return faults_; }
  const std::string& FirstFault() const { return first_; }

private:
  void CheckColor(particles::PackedColor color, int x, int y) {
    if (color < 0 || color >= rules_as_written::kWhite) {
      Fault("colour out of range", x, y, color);
    }
  }
  // Out of line and cold: the checks on the hot path are a few compares.
  [[gnu::noinline, gnu::cold]] void Fault(const char* what, int x, int y, particles::PackedColor color) {
    if (faults_++ == 0) {
      first_ = std::string(what) + " at (" + std::to_string(x) + ", " + std::to_string(y) + "), colour " + std::to_string(color);
    }
  }

  [[gnu::noinline, gnu::cold]] void EllipseFault(int x1, int y1, int x2, int y2) {
    if (faults_++ == 0) {
      first_ = "ellipse (" + std::to_string(x1) + ", " + std::to_string(y1) + ") to (" + std::to_string(x2) + ", " +
               std::to_string(y2) + ") is outside the bounds area or of a size no particle has";
    }
  }

  DrawArea area_;
  particles::TickCanvas* next_;
  long shapes_ = 0;
  long faults_ = 0;
  std::string first_;
};
