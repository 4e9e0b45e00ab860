#pragma once

#include "platform/Presenter.h"

#include <memory>

namespace platform {

class FormWindow;

enum class PresenterKind {
  Fastest, // the cheapest way to the screen that works here
  Qt,      // Qt's own painting, wherever the program runs
};

// The one place that decides how a form's pixels reach the screen; called once, when the form
// is first shown.
std::unique_ptr<Presenter> ChoosePresenter(FormWindow& window, PresenterKind wanted);

} // namespace platform
