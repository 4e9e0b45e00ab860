#pragma once

#include "platform/Component.h"
#include "runtime/AnsiString.h"

#include <exception>
#include <memory>
#include <string>

namespace platform {

class QtMessages;
class TForm;
class TScreen;
class WindowSystem;

// The application object: it connects to the window system, owns the forms, names the program
// to the window system and runs the message loop until the main form closes. There is one, made
// by main(); Application points to it.
class TApplication : public TComponent {
public:
  // `programName` is the program's name as the user and the window system know it: the first
  // word of each line the layer writes on stderr, the class of the program's windows and the
  // name of its desktop entry.
  explicit TApplication(std::string programName);
  ~TApplication() override;

  const std::string& ProgramName() const { return programName_; }

  // Connects to the window system. Without a reachable display, or on a screen the program
  // cannot draw on, this prints one line on stderr and ends the process with status 1, since
  // there is nothing the program could show. From here on a fatal error from Qt does the same.
  void Initialize();

  const runtime::AnsiString& Title() const { return title_; }
  void SetTitle(runtime::AnsiString title);

  // Creates a form, points `reference` at it, and reads its description (ending with its
  // OnCreate). The first form created becomes the main form. A description the program carries
  // but cannot apply throws a std::runtime_error naming the line: a broken build, for main().
  // A form asked for before Initialize throws a std::logic_error (TForm).
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>(this);
    reference = form.get();
    AddForm(Adopt(std::move(form)));
  }

  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and dispatches events until it closes. An exception a handler let
  // out ends the loop and is thrown on from here, for main() to report.
  void Run();
  // Ends the message loop, and any modal loop running inside it.
  void Terminate();

  // For the layer's event handlers, which must not let an exception into Qt's loop: ends the
  // loop, and any modal loop inside it, and has Run throw `error` once the loop is done. The
  // first failure is the one reported.
  void HandlerFailed(std::exception_ptr error);

private:
  void AddForm(TForm* form);

  std::string programName_;
  // Declared before windowSystem_: Qt's messages are routed until Qt's application object is gone.
  std::unique_ptr<QtMessages> messages_;
  std::unique_ptr<WindowSystem> windowSystem_;
  std::unique_ptr<TScreen> screen_;
  runtime::AnsiString title_;
  TForm* mainForm_ = nullptr;
  std::exception_ptr handlerFailure_;
  // What the program's main returns once this object goes: 0 after a Run that returned, 1 on
  // every other way there. Under Wayland the process ends with it where Qt would be torn down.
  int exitStatus_ = 1;
};

extern TApplication* Application;

} // namespace platform
