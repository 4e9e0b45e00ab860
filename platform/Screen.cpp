/*
 * Answers size queries from the stored window size while it is positive, else from Qt's primary
 * screen.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace platform {

TScreen* Screen = nullptr;

int TScreen::Width() const {
  if (windowWidth_ > 0) {
    return windowWidth_;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  // At least 1, even with no screen or an empty one.
  return screen != nullptr ? std::max(1, screen->geometry().width()) : 1;
}

int TScreen::Height() const {
  if (windowHeight_ > 0) {
    return windowHeight_;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? std::max(1, screen->geometry().height()) : 1;
}

} // namespace platform
