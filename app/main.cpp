#include "app/CommandLine.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
  if (const auto status = AnswerInformationOptions(argc, argv)) {
    return *status;
  }
  platform::TApplication application;
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  platform::Application->CreateForm(frm);
  platform::Application->Run();
  return 0;
}
