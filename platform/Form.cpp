#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "forms/FormDescription.h"
#include "platform/qt/FormWindow.h"
#include "present/Presenter.h"
#include "platform/qt/PresenterChoice.h"
#include "platform/HandlerGuard.h"
#include "platform/QtKeys.h"
#include "platform/Resources.h"
#include "runtime/TextCodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <stdexcept>
#include <string_view>

namespace platform {

namespace {

// A form's position counts from the primary monitor's top-left, as on the desktop the forms were
// designed for, where that is always the desktop's origin. Here a monitor may lie left of or
// above the primary one, and a form placed at the desktop's origin would cover that monitor
// while the screen it is sized to is the primary.
QPoint Origin() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().topLeft() : QPoint();
}

} // namespace

TForm::TForm(TComponent* owner, std::string descriptionResource)
    : TComponent(owner), descriptionResource_(std::move(descriptionResource)) {
  if (QApplication::instance() == nullptr) {
    throw std::logic_error("form " + descriptionResource_ + " created before Application->Initialize()");
  }
  canvas_ = std::make_unique<TCanvas>([this] { window_->RequestPresent(); });
  FormWindow::Events events;
  events.resized = [this](int width, int height) { canvas_->Resize(width, height, color_); };
  events.keyDown = [this](const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    TShiftState shift;
    shift.Shift = mods.testFlag(Qt::ShiftModifier);
    shift.Ctrl = mods.testFlag(Qt::ControlModifier);
    shift.Alt = mods.testFlag(Qt::AltModifier);
    KeyDown(VirtualKeyFromQt(event.key(), mods.testFlag(Qt::KeypadModifier)), shift);
  };
  events.closed = [this] {
    if (Application != nullptr && Application->MainForm() == this) {
      Application->Terminate();
    }
  };
  // Where every handler's exception goes: to the application's loop, which throws it on.
  events.failed = [](std::exception_ptr error) { GuardHandler([&] { std::rethrow_exception(error); }); };
  window_ = std::make_unique<FormWindow>(canvas_->Surface(), std::move(events));
  canvas_->Resize(window_->width(), window_->height(), color_);
}

TForm::~TForm() {
  // The canvas's pixels may live in memory the presenter shares with the window system.
  canvas_.reset();
  window_.reset();
}

int TForm::Left() const { return window_->x() - Origin().x(); }
int TForm::Top() const { return window_->y() - Origin().y(); }
int TForm::Width() const { return window_->width(); }
int TForm::Height() const { return window_->height(); }
void TForm::SetLeft(int left) { window_->move(Origin().x() + left, window_->y()); }
void TForm::SetTop(int top) { window_->move(window_->x(), Origin().y() + top); }

void TForm::SetWidth(int width) {
  window_->resize(width, window_->height());
  // A hidden widget hears of its new size only when shown; the canvas must have it now.
  canvas_->Resize(window_->width(), window_->height(), color_);
}

void TForm::SetHeight(int height) {
  window_->resize(window_->width(), height);
  canvas_->Resize(window_->width(), window_->height(), color_);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  window_->setWindowFlag(Qt::FramelessWindowHint, style == bsNone);
}

void TForm::SetWindowState(TWindowState state) { windowState_ = state; }

void TForm::SetColor(raster::TColor color) {
  color_ = color;
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(raster::ToRgb32(color)));
  window_->setPalette(palette);
  // As when a window's background colour changes: it is repainted in the new colour.
  canvas_->Surface().Clear(color);
  window_->RequestPresent();
}

void TForm::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  // Only this window: the pointer still shows over message boxes and other windows.
  if (cursor == crNone) {
    window_->setCursor(Qt::BlankCursor);
  } else {
    window_->unsetCursor();
  }
}

TCanvas& TForm::Canvas() { return *canvas_; }
FormWindow* TForm::Handle() const { return window_.get(); }
bool TForm::Visible() const { return window_->isVisible(); }
const Presenter* TForm::GetPresenter() const { return window_->GetPresenter(); }

void TForm::Present() { window_->PresentNow(); }

void TForm::ShowOn(std::unique_ptr<Presenter> presenter, std::function<std::unique_ptr<Presenter>()> fallback) {
  window_->PresentElsewhere(std::move(presenter), std::move(fallback));
  shownElsewhere_ = true;
}

void TForm::Show() {
  if (shownElsewhere_) {
    return;
  }
  if (window_->GetPresenter() == nullptr) {
    window_->ChoosePresenter(qtPainting_ ? PresenterKind::Qt : PresenterKind::Fastest);
  }
  if (Application != nullptr) {
    window_->setWindowTitle(QString::fromStdString(runtime::AnsiToUtf8(Application->Title())));
  }
  if (windowState_ == wsMaximized && borderStyle_ == bsNone) {
    // A borderless maximized window covers the whole screen, panels included.
    window_->showFullScreen();
  } else if (windowState_ == wsMaximized) {
    window_->showMaximized();
  } else if (windowState_ == wsMinimized) {
    window_->showMinimized();
  } else {
    window_->show();
  }
  window_->activateWindow();
  window_->setFocus();
}

void TForm::Close() { window_->close(); }

void TForm::KeyDown(runtime::WORD key, TShiftState shift) {
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
  }
}

void TForm::Publish(FormBindings&) {}

void TForm::Load() {
  const auto bytes = FindProgramResource(descriptionResource_);
  if (bytes.empty()) {
    throw forms::FormDescriptionError("the program carries no form description " + descriptionResource_);
  }
  const forms::FormObject description =
      forms::ParseFormDescription(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  FormBindings bindings;
  Publish(bindings);
  Apply(description, bindings);
  if (OnCreate) {
    OnCreate(this);
  }
}

} // namespace platform
