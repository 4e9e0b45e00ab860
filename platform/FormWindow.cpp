#include "platform/FormWindow.h"

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Form.h"
#include "platform/Presenter.h"
#include "platform/VirtualKeys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>

namespace platform {

FormWindow::FormWindow(TForm& form) : form_(form) {
  // Every pixel comes from the canvas, so Qt need not clear anything first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
}

void FormWindow::PaintOnScreen() { setAttribute(Qt::WA_PaintOnScreen); }

QPaintEngine* FormWindow::paintEngine() const {
  // Painting on screen means no painter at all; otherwise Qt redirects painters to its store.
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void FormWindow::paintEvent(QPaintEvent* event) {
  if (presenter_ != nullptr) {
    presenter_->Expose(form_.Canvas().Surface(), event->region());
  }
}

void FormWindow::resizeEvent(QResizeEvent*) { form_.Canvas().Resize(width(), height(), form_.Color()); }

void FormWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  TShiftState shift;
  shift.Shift = mods.testFlag(Qt::ShiftModifier);
  shift.Ctrl = mods.testFlag(Qt::ControlModifier);
  shift.Alt = mods.testFlag(Qt::AltModifier);
  form_.KeyDown(VirtualKeyFromQt(event->key(), mods.testFlag(Qt::KeypadModifier)), shift);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (Application != nullptr && Application->MainForm() == &form_) {
    Application->Terminate();
  }
}

} // namespace platform
