#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "platform/Application.h"

namespace {
// "ТРЕВАН!" in Windows-1251.
constexpr char kTitle[] = "\xD2\xD0\xC5\xC2\xC0\xCD!";
} // namespace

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
