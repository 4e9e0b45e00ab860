#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/FormDescription.h"
#include "platform/Resources.h"
#include "platform/TextCodec.h"
#include "platform/Timer.h"
#include "platform/VirtualKeys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <string_view>

namespace platform {

class FormWindow : public QWidget {
public:
  explicit FormWindow(TForm& form) : form_(form) {
    // Every pixel comes from the canvas, so Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // Under display scaling the picture is enlarged as a whole; nearest-neighbour keeps
    // single-pixel particles crisp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& image = form_.Canvas().Image();
    for (const QRect& rect : event->region()) {
      painter.drawImage(rect, image, rect);
    }
  }

  void resizeEvent(QResizeEvent*) override { form_.Canvas().Resize(width(), height(), form_.Color()); }

  void keyPressEvent(QKeyEvent* event) override {
    const Qt::KeyboardModifiers mods = event->modifiers();
    TShiftState shift;
    shift.Shift = mods.testFlag(Qt::ShiftModifier);
    shift.Ctrl = mods.testFlag(Qt::ControlModifier);
    shift.Alt = mods.testFlag(Qt::AltModifier);
    form_.KeyDown(VirtualKeyFromQt(event->key(), mods.testFlag(Qt::KeypadModifier)), shift);
  }

  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (Application != nullptr && Application->MainForm() == &form_) {
      Application->Terminate();
    }
  }

private:
  TForm& form_;
};

TForm::TForm(TComponent* owner, std::string descriptionResource)
    : TComponent(owner), descriptionResource_(std::move(descriptionResource)),
      window_(std::make_unique<FormWindow>(*this)), canvas_(std::make_unique<TCanvas>(window_.get())) {
  canvas_->Resize(window_->width(), window_->height(), color_);
}

TForm::~TForm() {
  canvas_.reset();
  window_.reset();
}

int TForm::Left() const { return window_->x(); }
int TForm::Top() const { return window_->y(); }
int TForm::Width() const { return window_->width(); }
int TForm::Height() const { return window_->height(); }
void TForm::SetLeft(int left) { window_->move(left, window_->y()); }
void TForm::SetTop(int top) { window_->move(window_->x(), top); }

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

void TForm::SetColor(TColor color) {
  color_ = color;
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(ToRgb32(color)));
  window_->setPalette(palette);
  // As when a window's background colour changes: it is repainted in the new colour.
  canvas_->Surface().Clear(color);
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
QWidget* TForm::Handle() const { return window_.get(); }
bool TForm::Visible() const { return window_->isVisible(); }

void TForm::Show() {
  if (Application != nullptr) {
    window_->setWindowTitle(QString::fromStdString(AnsiToUtf8(Application->Title())));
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

void TForm::KeyDown(WORD key, TShiftState shift) {
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
  }
}

void TForm::Publish(FormBindings&) {}

namespace {

[[noreturn]] void Fail(const std::string& resource, const FormProperty& property, const std::string& what) {
  throw FormDescriptionError("form description " + resource + ", line " + std::to_string(property.line) + ": " +
                             what + " '" + property.name + "'");
}

std::int64_t IntegerOf(const std::string& resource, const FormProperty& p) {
  if (p.value.kind != FormValue::Kind::Integer) {
    Fail(resource, p, "expected an integer for");
  }
  return p.value.integer;
}

template <class Enum, std::size_t N>
Enum EnumOf(const std::string& resource, const FormProperty& p, const std::pair<std::string_view, Enum> (&names)[N]) {
  if (p.value.kind == FormValue::Kind::Identifier) {
    for (const auto& [name, value] : names) {
      if (name == p.value.text) {
        return value;
      }
    }
  }
  Fail(resource, p, "unknown value '" + p.value.text + "' for");
}

TColor ColorOf(const std::string& resource, const FormProperty& p) {
  static constexpr std::pair<std::string_view, TColor> kNames[] = {
      {"clBlack", clBlack}, {"clWhite", clWhite}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clBlue", 0xFF0000}};
  if (p.value.kind == FormValue::Kind::Integer) {
    return static_cast<TColor>(p.value.integer);
  }
  return EnumOf(resource, p, kNames);
}

bool BoolOf(const std::string& resource, const FormProperty& p) {
  static constexpr std::pair<std::string_view, bool> kNames[] = {{"True", true}, {"False", false}};
  return EnumOf(resource, p, kNames);
}

template <class Event, class Find>
Event HandlerOf(const std::string& resource, const FormProperty& p, Find&& find) {
  Event event;
  if (p.value.kind != FormValue::Kind::Identifier || !find(p.value.text, event)) {
    Fail(resource, p, "no published handler '" + p.value.text + "' for");
  }
  return event;
}

} // namespace

void TForm::Apply(const FormObject& description, const FormBindings& bindings) {
  const std::string& res = descriptionResource_;
  SetName(description.name);
  for (const FormProperty& p : description.properties) {
    if (p.name == "Left") {
      SetLeft(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "Top") {
      SetTop(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "Width") {
      SetWidth(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "Height") {
      SetHeight(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "BorderStyle") {
      static constexpr std::pair<std::string_view, TFormBorderStyle> kNames[] = {
          {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
          {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
      SetBorderStyle(EnumOf(res, p, kNames));
    } else if (p.name == "WindowState") {
      static constexpr std::pair<std::string_view, TWindowState> kNames[] = {
          {"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
      SetWindowState(EnumOf(res, p, kNames));
    } else if (p.name == "Color") {
      SetColor(ColorOf(res, p));
    } else if (p.name == "Caption") {
      if (p.value.kind != FormValue::Kind::String) {
        Fail(res, p, "expected a string for");
      }
      SetCaption(p.value.text);
    } else if (p.name == "OnCreate") {
      OnCreate = HandlerOf<TNotifyEvent>(res, p, [&](const std::string& n, TNotifyEvent& e) { return bindings.FindNotify(n, e); });
    } else if (p.name == "OnKeyDown") {
      OnKeyDown = HandlerOf<TKeyEvent>(res, p, [&](const std::string& n, TKeyEvent& e) { return bindings.FindKey(n, e); });
    } else {
      Fail(res, p, "unknown property");
    }
  }

  for (const FormObject& child : description.children) {
    if (child.className != "TTimer") {
      throw FormDescriptionError("form description " + res + ": unknown component class '" + child.className + "'");
    }
    TTimer* timer = Adopt(std::make_unique<TTimer>(this));
    timer->SetName(child.name);
    if (!bindings.BindComponent(child.name, timer)) {
      throw FormDescriptionError("form description " + res + ": no published field '" + child.name + "'");
    }
    for (const FormProperty& p : child.properties) {
      if (p.name == "Interval") {
        const std::int64_t ms = IntegerOf(res, p);
        if (ms < 0) {
          Fail(res, p, "negative value for");
        }
        timer->SetInterval(static_cast<unsigned>(ms));
      } else if (p.name == "Enabled") {
        timer->SetEnabled(BoolOf(res, p));
      } else if (p.name == "OnTimer") {
        timer->OnTimer =
            HandlerOf<TNotifyEvent>(res, p, [&](const std::string& n, TNotifyEvent& e) { return bindings.FindNotify(n, e); });
      } else {
        Fail(res, p, "unknown property");
      }
    }
  }
}

void TForm::Load() {
  const auto bytes = FindProgramResource(descriptionResource_);
  if (bytes.empty()) {
    throw FormDescriptionError("the program carries no form description " + descriptionResource_);
  }
  const FormObject description =
      ParseFormDescription(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  FormBindings bindings;
  Publish(bindings);
  Apply(description, bindings);
  if (OnCreate) {
    OnCreate(this);
  }
}

} // namespace platform
