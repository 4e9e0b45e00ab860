#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace platform {

TScreen* Screen = nullptr;

int TScreen::Width() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? std::max(1, screen->geometry().width()) : 1;
}

int TScreen::Height() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? std::max(1, screen->geometry().height()) : 1;
}

} // namespace platform
