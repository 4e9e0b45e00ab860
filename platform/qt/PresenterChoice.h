#pragma once

#include "present/Presenter.h"

#include <cstdint>
#include <memory>

class QWidget;

namespace platform {

enum class PresenterKind {
  Fastest, // the cheapest way to the screen that works here
  Qt,      // Qt's own painting, wherever the program runs
};

// The one place that decides how a form's pixels reach the screen; called once, when the form
// is first shown, with the form's native window.
std::unique_ptr<Presenter> ChoosePresenter(QWidget& window, PresenterKind wanted);

// The same for another program's X11 window, a screen saver's: null when its pixels are not
// true colour, which no presenter here can draw in.
std::unique_ptr<Presenter> ChooseTargetPresenter(std::uint32_t window);
// What takes over on that window should the first choice lose its shared memory.
std::unique_ptr<Presenter> ChooseTargetFallback(std::uint32_t window);

} // namespace platform
