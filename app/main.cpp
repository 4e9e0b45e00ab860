#include "app/CommandLine.h"
#include "app/StartMode.h"
#include "app/TargetStart.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/ProgramName.h"
#include "platform/X11Only.h"

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) {
  if (const auto status = AnswerInformationOptions(argc, argv)) {
    return *status;
  }
  const StartMode mode = ReadStartMode(argc, argv);
  if (!mode.refusal.empty()) {
    std::fprintf(stderr, "%s\n", mode.refusal.c_str());
    return 2;
  }
  const bool onTarget = mode.where != StartMode::OwnForm;
  if (onTarget && !platform::UseX11Only(mode.option.c_str())) {
    return 1;
  }
  platform::TApplication application;
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  std::unique_ptr<platform::TargetWindow> target;
  if (onTarget && !(target = OpenTargetWindow(mode))) {
    return 1;
  }
  try {
    platform::Application->CreateForm(frm);
  } catch (const std::runtime_error& error) {
    // The form descriptions are compiled in: this is a broken build, not something a user can fix.
    std::fprintf(stderr, "%s: %s\n", platform::ProgramName(), error.what());
    return 1;
  }
  if (target) {
    ShowFormOn(*target);
  }
  platform::Application->Run();
  return 0;
}
