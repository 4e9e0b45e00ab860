#include "app/CommandLine.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/ProgramName.h"

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) {
  if (const auto status = AnswerInformationOptions(argc, argv)) {
    return *status;
  }
  platform::TApplication application;
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  try {
    platform::Application->CreateForm(frm);
  } catch (const std::runtime_error& error) {
    // The form descriptions are compiled in: this is a broken build, not something a user can fix.
    std::fprintf(stderr, "%s: %s\n", platform::ProgramName(), error.what());
    return 1;
  }
  platform::Application->Run();
  return 0;
}
