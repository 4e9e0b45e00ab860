#include "app/Options.h"
#include "app/ProgramName.h"
#include "app/TargetStart.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/saver/SaverDisplay.h"

#include <cstdio>
#include <exception>
#include <optional>

int main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  if (const auto status = AnswerBeforeStarting(options)) {
    return *status;
  }
  const StartMode& mode = options.mode;
  std::optional<platform::SaverDisplay> display;
  if (mode.where != StartMode::OwnForm &&
      !(display = platform::UseSaverDisplay(kProgramName, mode.option.c_str(), mode.where == StartMode::Root, mode.output))) {
    return 1;
  }
  platform::TApplication application(kProgramName);
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  std::unique_ptr<platform::SaverTarget> target;
  if (display && !(target = OpenTarget(mode, *display))) {
    return 1;
  }
  try {
    platform::Application->CreateForm(frm);
    if (target) {
      ShowFormOn(*target);
    }
    platform::Application->Run();
  } catch (const std::exception& error) {
    // A form description the program carries but cannot read (a broken build), or whatever a
    // handler let out of the message loop: one line, not a stack trace.
    std::fprintf(stderr, "%s: %s\n", kProgramName, error.what());
    return 1;
  }
  return 0;
}
