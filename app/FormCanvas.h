/*
 * Forwards the animation's drawing calls to a form's canvas; the fill colour is kept in that
 * canvas's brush, not here.
 */
#pragma once

#include "particles/TickCanvas.h"
#include "platform/Canvas.h"

// The animation's view of the form's canvas.
class FormCanvas final : public particles::TickCanvas {
public:
  explicit FormCanvas(platform::TCanvas& canvas) : canvas_(canvas) {}

  void SetPixel(int x, int y, particles::PackedColor color) override { canvas_.Pixels[x][y] = color; }
  void SetFillColor(particles::PackedColor color) override { canvas_.Brush.Color = color; }
  void Ellipse(int x1, int y1, int x2, int y2) override { canvas_.Ellipse(x1, y1, x2, y2); }

private:
  // Borrowed, not owned: the canvas must outlive this object.
  platform::TCanvas& canvas_;
};
