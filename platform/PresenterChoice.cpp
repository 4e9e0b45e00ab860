#include "platform/PresenterChoice.h"

#include "platform/FormWindow.h"
#include "platform/QtPresenter.h"
#include "platform/X11ShmPresenter.h"

namespace platform {

std::unique_ptr<Presenter> ChoosePresenter(FormWindow& window, PresenterKind wanted) {
  // On X11 the canvas is shown straight from memory the server shares, one pixel of the canvas
  // to one of the screen. Everywhere else Qt paints: on Wayland, on the off-screen platform, on
  // an X display that cannot share our memory (one on another machine), and on a scaled screen,
  // where Qt enlarges the picture with nearest-neighbour sampling.
  if (wanted == PresenterKind::Fastest && window.devicePixelRatioF() == 1.0) {
    if (auto shared = X11ShmPresenter::Create(window)) {
      window.PaintOnScreen();
      return shared;
    }
  }
  return std::make_unique<QtPresenter>(window);
}

} // namespace platform
