#pragma once

#include "platform/Component.h"
#include "platform/Form.h"
#include "runtime/AnsiString.h"

#include <memory>

class QApplication;

namespace platform {

class QtMessages;
class TScreen;

// The application object: it connects to the window system, owns the forms, names the program
// to the window system and runs the message loop until the main form closes. There is one, made
// by main(); Application points to it.
class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Connects to the window system. Without a reachable display, or on a screen the program
  // cannot draw on, this prints one line on stderr and ends the process with status 1, since
  // there is nothing the program could show. From here on a fatal error from Qt does the same.
  void Initialize();

  const runtime::AnsiString& Title() const { return title_; }
  void SetTitle(runtime::AnsiString title);

  // Creates a form, points `reference` at it, and reads its description (ending with its
  // OnCreate). The first form created becomes the main form. A description the program carries
  // but cannot apply throws a std::runtime_error naming the line: a broken build, for main().
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>(this);
    reference = form.get();
    AddForm(Adopt(std::move(form)));
  }

  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and dispatches events until it closes.
  void Run();
  // Ends the message loop, and any modal loop running inside it.
  void Terminate();

private:
  void AddForm(TForm* form);

  // Declared before qt_: Qt's messages are routed until the Qt application object is gone.
  std::unique_ptr<QtMessages> messages_;
  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<TScreen> screen_;
  runtime::AnsiString title_;
  TForm* mainForm_ = nullptr;
};

extern TApplication* Application;

} // namespace platform
