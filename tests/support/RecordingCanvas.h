/*
 * Turns each drawing call into a plain value appended to one list, which a test can compare with
 * expected values built by the same static makers, while the stream operator makes a mismatch
 * readable.
 */
#pragma once

#include "particles/TickCanvas.h"

#include <ostream>
#include <vector>

// Records the animation's canvas calls in order, for exact comparison.
class RecordingCanvas final : public particles::TickCanvas {
public:
  struct Call {
    enum Kind { Pixel, Fill, Ellipse } kind;
    int a = 0, b = 0, c = 0, d = 0; // x, y (pixel); colour (fill); x1, y1, x2, y2 (ellipse)
    particles::PackedColor color = 0;
    // Compares all six fields, used by the kind or not, so the makers zero the unused ones:
    // FillWith(5) equals only a Fill with a to d at 0 and color 5.
    bool operator==(const Call&) const = default;
  };

  static Call PixelAt(int x, int y, particles::PackedColor color) { return {Call::Pixel, x, y, 0, 0, color}; }
  static Call FillWith(particles::PackedColor color) { return {Call::Fill, 0, 0, 0, 0, color}; }
  static Call EllipseIn(int x1, int y1, int x2, int y2) { return {Call::Ellipse, x1, y1, x2, y2, 0}; }

  void SetPixel(int x, int y, particles::PackedColor color) override { calls.push_back(PixelAt(x, y, color)); }
  void SetFillColor(particles::PackedColor color) override { calls.push_back(FillWith(color)); }
  void Ellipse(int x1, int y1, int x2, int y2) override { calls.push_back(EllipseIn(x1, y1, x2, y2)); }

  // Nothing here empties it, so calls from successive ticks run together unless the owner clears
  // it between them.
  std::vector<Call> calls;
};

inline std::ostream& operator<<(std::ostream& os, const RecordingCanvas::Call& call) {
  switch (call.kind) {
  case RecordingCanvas::Call::Pixel: return os << "Pixel(" << call.a << ", " << call.b << ", " << call.color << ")";
  case RecordingCanvas::Call::Fill: return os << "Fill(" << call.color << ")";
  case RecordingCanvas::Call::Ellipse:
    return os << "Ellipse(" << call.a << ", " << call.b << ", " << call.c << ", " << call.d << ")";
  }
  // Reached only if kind holds none of the three enumerators.
  return os;
}
