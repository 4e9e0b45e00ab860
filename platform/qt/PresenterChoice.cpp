#include "platform/qt/PresenterChoice.h"

#include "present/QtPresenter.h"
#include "present/wayland/WaylandPresenter.h"
#include "present/x11/X11ImagePresenter.h"
#include "present/x11/X11ShmPresenter.h"

#include <QWidget>

namespace platform {

std::unique_ptr<Presenter> ChoosePresenter(QWidget& window, PresenterKind wanted) {
  // On X11 the canvas is shown straight from memory the server shares, and under a Wayland
  // compositor from frames of ours in memory it maps, one pixel of the canvas to one of the
  // screen. Everywhere else Qt paints: on the off-screen platform, on an X display that cannot
  // share our memory (one on another machine), under a compositor without shared memory, and on
  // a scaled screen, where Qt enlarges the picture with nearest-neighbour sampling.
  if (wanted == PresenterKind::Fastest && window.devicePixelRatioF() == 1.0) {
    if (auto shared = X11ShmPresenter::Create(window)) {
      // Qt neither paints nor flushes a window whose presenter puts the pixels there itself.
      window.setAttribute(Qt::WA_PaintOnScreen);
      return shared;
    }
    if (auto frames = WaylandPresenter::Create(window)) {
      window.setAttribute(Qt::WA_PaintOnScreen);
      return frames;
    }
  }
  return std::make_unique<QtPresenter>(window);
}

std::unique_ptr<Presenter> ChooseTargetPresenter(std::uint32_t window) {
  // As for the form's own window: from memory the server shares where the window's pixels are
  // the canvas's own; otherwise the changed areas are sent as images in the window's format (a
  // window of another depth, a server without MIT-SHM or on another machine).
  if (auto shared = X11ShmPresenter::Create(window)) {
    return shared;
  }
  return ChooseTargetFallback(window);
}

std::unique_ptr<Presenter> ChooseTargetFallback(std::uint32_t window) { return X11ImagePresenter::Create(window); }

} // namespace platform
