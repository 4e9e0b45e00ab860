// The message box kept in sight while it is open: minimised or hidden by the window system, it
// is brought straight back, and dismissed should it not stay back (MessageDialog.h).
#include "platform/qt/MessageDialog.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QWindow>

namespace platform {

void MessageDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    open_ = true;
  }
  QDialog::showEvent(event);
}

void MessageDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) {
    // Hidden by the program: the box is done with, and its loop is ending.
    open_ = false;
  } else if (open_) {
    // Minimised, or taken away by the window system.
    Lost();
  }
}

void MessageDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    focusWait_.stop();
  }
  if (event->type() == QEvent::WindowStateChange && open_ && isMinimized()) {
    Lost();
  }
}

bool MessageDialog::Shown() const {
  return isVisible() && !isMinimized() && windowHandle() != nullptr && windowHandle()->isExposed();
}

// Hiding and minimising each tell of the same loss; one way back answers both. It is taken from
// the event loop, once the window system has finished what it was doing with the box.
void MessageDialog::Lost() {
  sinceLoss_.start();
  if (!comeBack_.isActive()) {
    comeBack_.start(kComeBackMs);
  }
  if (!bringBackQueued_) {
    bringBackQueued_ = true;
    QTimer::singleShot(0, this, [this] { BringBack(); });
  }
}

void MessageDialog::BringBack() {
  bringBackQueued_ = false;
  if (!open_) {
    return;
  }
  RestoreOwner();
  showNormal();
  raise();
  activateWindow();
}

void MessageDialog::JudgeComeBack() {
  if (open_ && (!Shown() || sinceLoss_.elapsed() < kSteadyMs)) {
    reject();
    // Whatever became of the box, the window behind it must not stay out of sight.
    RestoreOwner();
  }
}

// Window managers minimise a dialog together with the window it belongs to; that one must come
// back too, and first, so that the box shows above it.
void MessageDialog::RestoreOwner() {
  QWidget* owner = parentWidget();
  if (owner != nullptr && owner->isMinimized()) {
    owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
  }
}

} // namespace platform
