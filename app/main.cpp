#include "app/CommandLine.h"
#include "app/ProgramName.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  if (const auto status = AnswerInformationOptions(argc, argv, kProgramName)) {
    return *status;
  }
  platform::TApplication application(kProgramName);
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  try {
    platform::Application->CreateForm(frm);
    platform::Application->Run();
  } catch (const std::exception& error) {
    // A form description the program carries but cannot read (a broken build), or whatever a
    // handler let out of the message loop: one line, not a stack trace.
    std::fprintf(stderr, "%s: %s\n", kProgramName, error.what());
    return 1;
  }
  return 0;
}
