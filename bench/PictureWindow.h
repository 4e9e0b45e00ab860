#pragma once

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstdint>

namespace bench {

// A window that shows a picture kept elsewhere, repainting only the areas it is asked to, as the
// program's own window does. It counts what it repaints, so a benchmark can tell that a push
// really reached the screen.
class PictureWindow final : public QWidget {
public:
  PictureWindow() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }

  void SetPicture(const QImage* picture) { picture_ = picture; }

  std::uint64_t Paints() const { return paints_; }
  std::uint64_t PixelsPainted() const { return pixelsPainted_; }

protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints_;
    if (picture_ == nullptr) {
      return;
    }
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
      painter.drawImage(rect, *picture_, rect);
      pixelsPainted_ += static_cast<std::uint64_t>(rect.width()) * static_cast<std::uint64_t>(rect.height());
    }
  }

private:
  const QImage* picture_ = nullptr;
  std::uint64_t paints_ = 0;
  std::uint64_t pixelsPainted_ = 0;
};

} // namespace bench
