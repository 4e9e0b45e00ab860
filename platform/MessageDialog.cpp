#include "platform/MessageDialog.h"

#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace platform {

namespace {

// A title and a close button, and nothing that would minimise or maximise the box.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Room around the text and the button, and between them: a little more than a style gives a
// form, since the box holds nothing else.
constexpr int kMarginPx = 12;
constexpr int kTextToButtonPx = 12;

} // namespace

MessageDialog::MessageDialog(const QString& title, const QString& text, QWidget* owner) : QDialog(owner, kBoxFlags) {
  setWindowTitle(title);

  auto* label = new QLabel(text, this);
  label->setTextFormat(Qt::PlainText);

  // A button made here rather than a standard one: the style would give that an icon.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setIcon(QIcon());
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMarginPx, kMarginPx, kMarginPx, kMarginPx);
  layout->setSpacing(kTextToButtonPx);
  layout->addWidget(label);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // The box takes the size of its text and keeps it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ok->setFocus();

  comeBack_.setSingleShot(true);
  connect(&comeBack_, &QTimer::timeout, this, [this] { JudgeComeBack(); });
}

void MessageDialog::done(int result) {
  open_ = false;
  comeBack_.stop();
  QDialog::done(result);
}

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
