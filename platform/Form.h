#pragma once

#include "raster/Colors.h"
#include "platform/Component.h"
#include "platform/FormBindings.h"
#include "runtime/AnsiString.h"

#include <functional>
#include <memory>
#include <string>

namespace forms {
struct FormObject;
}

namespace platform {

class TCanvas;
class FormWindow;
class Presenter;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// Mouse cursors: crNone shows nothing while the pointer is over the form.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;

// A top-level window. Its settings and components come from the description resource named at
// construction, read when the application creates the form; OnCreate runs at the end of that,
// before the form is first shown.
//
// The way to the screen: handlers draw on the form's canvas, and every change asks the form's
// window for a present (FormWindow::RequestPresent). Once the loop has dealt with what was
// queued before, the window takes what changed to the screen in one push, however many handlers
// drew meanwhile; that road, from the request to the presenter that puts the pixels on the
// window, reads in one class: FormWindow (platform/qt/FormWindow.cpp).
class TForm : public TComponent {
public:
  // Needs the window system: a form made before Application->Initialize() throws a
  // std::logic_error rather than leave a window that could never be shown.
  TForm(TComponent* owner, std::string descriptionResource);
  ~TForm() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);
  raster::TColor Color() const { return color_; }
  void SetColor(raster::TColor color);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  // The form's own text. The window system is shown the application title instead, which is
  // what a task-bar lists for the program.
  const runtime::AnsiString& Caption() const { return caption_; }
  void SetCaption(runtime::AnsiString caption) { caption_ = std::move(caption); }

  // What the handlers draw on; drawing asks for a present.
  TCanvas& Canvas();

  void Show();
  // Has the canvas shown on another program's window (TargetWindow::Show) by `presenter`, or by
  // what `fallback` makes should it stop being able to; Show then leaves the form's own window
  // hidden. Only before the form is first shown.
  void ShowOn(std::unique_ptr<Presenter> presenter, std::function<std::unique_ptr<Presenter>()> fallback);
  void Close();
  bool Visible() const;

  // Takes what the canvas changed since the last present to the screen, now, rather than once
  // the turn of the message loop is over; a form never shown has nothing to present to.
  void Present();
  // Null until the form is first shown.
  const Presenter* GetPresenter() const;
  // Have the form shown through Qt's own painting, wherever it runs: a yardstick for benchmarks.
  // Only before the form is first shown.
  void UseQtPainting() { qtPainting_ = true; }

  TNotifyEvent OnCreate;
  TKeyEvent OnKeyDown;

  // The native window, for the layer itself and for tests: a QWidget, once platform/qt/FormWindow.h
  // (which needs Qt) is included.
  FormWindow* Handle() const;

  // Reads the description and runs OnCreate; called once by the application.
  void Load();

protected:
  virtual void Publish(FormBindings& bindings);

private:
  // FormApply.cpp: the description's properties and components, onto this form.
  void Apply(const forms::FormObject& description, const FormBindings& bindings);
  void KeyDown(runtime::WORD key, TShiftState shift);

  std::string descriptionResource_;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TWindowState windowState_ = wsNormal;
  raster::TColor color_ = 0xF0F0F0;
  TCursor cursor_ = crDefault;
  runtime::AnsiString caption_;
  bool qtPainting_ = false;
  bool shownElsewhere_ = false;
  std::unique_ptr<FormWindow> window_;
  std::unique_ptr<TCanvas> canvas_;
};

} // namespace platform
