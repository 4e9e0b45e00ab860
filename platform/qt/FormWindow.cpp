#include "platform/qt/FormWindow.h"

#include "present/Presenter.h"
#include "present/QtPresenter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

int RequestDescriptor() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make an event descriptor");
  }
  return fd;
}

} // namespace

template <class Handler>
void FormWindow::Guarded(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    events_.failed(std::current_exception());
  }
}

FormWindow::FormWindow(raster::PixelSurface& surface, Events events)
    : surface_(surface), events_(std::move(events)), requestFd_(RequestDescriptor()),
      requests_(requestFd_, QSocketNotifier::Read) {
  QObject::connect(&requests_, &QSocketNotifier::activated, this, [this] { Guarded([this] { RequestArrived(); }); });
  // Every pixel comes from the canvas, so Qt need not clear anything first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
}

FormWindow::~FormWindow() {
  requests_.setEnabled(false);
  ::close(requestFd_);
}

void FormWindow::ChoosePresenter(PresenterKind kind) {
  Use(platform::ChoosePresenter(*this, kind));
  PresentAllOfIt();
}

void FormWindow::PresentElsewhere(std::unique_ptr<Presenter> presenter,
                                  std::function<std::unique_ptr<Presenter>()> fallback) {
  elsewhereFallback_ = std::move(fallback);
  Use(std::move(presenter));
  PresentAllOfIt();
}

// The whole picture is new to the screen: the first present there is.
void FormWindow::PresentAllOfIt() {
  presentPending_ = false;
  RequestPresent();
}

void FormWindow::Use(std::unique_ptr<Presenter> presenter) {
  presenter->Adopt(surface_);
  // Where the canvas's pixels lived before may belong to the presenter going.
  presenter_ = std::move(presenter);
}

void FormWindow::PostPresent() {
  presentPending_ = true;
  ++presentsPosted_;
  eventfd_write(requestFd_, 1);
}

void FormWindow::RequestArrived() {
  eventfd_t count = 0;
  eventfd_read(requestFd_, &count);
  presentPending_ = false;
  PresentNow();
}

void FormWindow::PresentNow(const QRegion& shownAgain) {
  if (!presenter_) {
    return;
  }
  if (!presenter_->CanShow()) {
    FallBackToQtPainting();
    return;
  }
  if (!shownAgain.isEmpty()) {
    presenter_->Expose(surface_, shownAgain);
  }
  presenter_->Present(surface_);
  if (!presenter_->CanShow()) {
    FallBackToQtPainting();
  }
}

// The presenter chosen can no longer show the canvas: Qt paints the window from now on, as it
// does where nothing better was found, starting with all of it (in a paint event of its own:
// the one under way, if any, began without a painter).
void FormWindow::FallBackToQtPainting() {
  // Qt's painting is of this window, which is not the one shown: the other window's fallback.
  if (elsewhereFallback_) {
    if (auto fallback = elsewhereFallback_()) {
      Use(std::move(fallback));
      RequestPresent();
    }
    elsewhereFallback_ = nullptr;
    return;
  }
  setAttribute(Qt::WA_PaintOnScreen, false);
  Use(std::make_unique<QtPresenter>(*this));
  update();
}

QPaintEngine* FormWindow::paintEngine() const {
  // Painting on screen means no painter at all; otherwise Qt redirects painters to its store.
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

bool FormWindow::event(QEvent* event) {
  bool handled = true;
  Guarded([&] { handled = QWidget::event(event); });
  return handled;
}

void FormWindow::paintEvent(QPaintEvent* event) { PresentNow(event->region()); }

void FormWindow::resizeEvent(QResizeEvent*) { events_.resized(width(), height()); }

void FormWindow::keyPressEvent(QKeyEvent* event) { events_.keyDown(*event); }

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  events_.closed();
}

} // namespace platform
