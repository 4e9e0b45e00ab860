#include "platform/qt/CentreOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

bool CentreOnScreen::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The window manager's frame is known once it has mapped the box and handed it the focus.
  if (type == QEvent::Show || type == QEvent::Resize || type == QEvent::Move || type == QEvent::WindowActivate) {
    Centre(*static_cast<QWidget*>(watched));
  }
  return false;
}

// The widget's own frame geometry may still hold the frame from before the window manager
// took the box in, and a move of the widget is taken relative to that. The margins the
// window system reports now, around the client area, are what the frame is; the client area
// is placed accordingly.
void CentreOnScreen::Centre(QWidget& box) {
  QWindow* window = box.windowHandle();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (window == nullptr || screen == nullptr) {
    return;
  }
  const QMargins frame = window->frameMargins();
  const QRect client = box.geometry();
  const QRect area = screen->geometry();
  const int frameWidth = frame.left() + client.width() + frame.right();
  const int frameHeight = frame.top() + client.height() + frame.bottom();
  const QPoint target(area.x() + (area.width() - frameWidth) / 2 + frame.left(),
                      area.y() + (area.height() - frameHeight) / 2 + frame.top());
  if (client.topLeft() != target) {
    window->setPosition(target);
  }
}

} // namespace platform
