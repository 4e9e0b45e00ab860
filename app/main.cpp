#include "app/CommandLine.h"
#include "app/ProgramName.h"
#include "app/StartMode.h"
#include "app/TargetStart.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/saver/SaverDisplay.h"
#include "platform/saver/X11Only.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  if (const auto status = AnswerInformationOptions(argc, argv, kProgramName)) {
    return *status;
  }
  const StartMode mode = ReadStartMode(argc, argv);
  if (!mode.refusal.empty()) {
    std::fprintf(stderr, "%s\n", mode.refusal.c_str());
    return 2;
  }
  const bool onTarget = mode.where != StartMode::OwnForm;
  const bool onBackground = mode.where == StartMode::Root && platform::RootIsWaylandBackground();
  if (onBackground) {
    platform::UseWaylandOnly();
  } else if (!mode.output.empty()) {
    // Without WAYLAND_DISPLAY, or with a screen saver's window given, --root draws on X11.
    std::fprintf(stderr, "%s: --output picks the Wayland output --root draws on, but here --root draws on an X11 window\n",
                 kProgramName);
    return 1;
  } else if (onTarget && !platform::UseX11Only(kProgramName, mode.option.c_str())) {
    return 1;
  }
  platform::TApplication application(kProgramName);
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  std::unique_ptr<platform::SaverTarget> target;
  if (onTarget && !(target = OpenTarget(mode, onBackground))) {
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
