#include "platform/PresenterChoice.h"

#include "platform/FormWindow.h"
#include "platform/QtPresenter.h"

namespace platform {

std::unique_ptr<Presenter> ChoosePresenter(FormWindow& window, PresenterKind wanted) {
  // Qt paints, on every platform; a window system's own ways come in here.
  static_cast<void>(wanted);
  return std::make_unique<QtPresenter>(window);
}

} // namespace platform
