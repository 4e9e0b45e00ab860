#pragma once

#include "raster/Colors.h"
#include "platform/Component.h"
#include "platform/FormBindings.h"
#include "runtime/AnsiString.h"

#include <memory>
#include <string>

class QWidget;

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
// The way to the screen: handlers draw on the form's canvas; each time the message loop is
// about to wait, Present hands what changed to the form's presenter, which puts it on the
// window. The presenter is chosen when the form is first shown.
class TForm : public TComponent {
public:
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

  TCanvas& Canvas();

  void Show();
  // Has the canvas shown by `presenter` on another program's window (TargetWindow::Show) in
  // place of the form's own, which Show then leaves hidden. Only before the form is first shown.
  Presenter& ShowOn(std::unique_ptr<Presenter> presenter);
  void Close();
  bool Visible() const;

  // Takes what the canvas changed since the last call to the screen. The message loop calls
  // it, when it is about to wait; a form never shown has nothing to present to.
  void Present();
  // Null until the form is first shown.
  const Presenter* GetPresenter() const { return presenter_.get(); }
  // Have the form shown through Qt's own painting, wherever it runs: a yardstick for benchmarks.
  // Only before the form is first shown.
  void UseQtPainting() { qtPainting_ = true; }

  TNotifyEvent OnCreate;
  TKeyEvent OnKeyDown;

  // The native window, for the layer itself and for tests.
  QWidget* Handle() const;

  // Reads the description and runs OnCreate; called once by the application.
  void Load();

protected:
  virtual void Publish(FormBindings& bindings);

private:
  friend class FormWindow;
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
  std::unique_ptr<Presenter> presenter_;
};

} // namespace platform
