#include "app/TargetStart.h"

#include "app/Unit1.h"
#include "app/ProgramName.h"
#include "platform/Screen.h"
#include "platform/saver/StopSignals.h"

#include <cstdio>

std::unique_ptr<platform::TargetWindow> OpenTargetWindow(const StartMode& mode) {
  try {
    auto target = mode.where == StartMode::Root ? platform::TargetWindow::OpenRoot()
                                                : platform::TargetWindow::Open(mode.windowId);
    platform::EndLoopOnStopSignals();
    return target;
  } catch (const platform::TargetWindowError& error) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, error.what());
    return nullptr;
  }
}

void ShowFormOn(platform::TargetWindow& target) {
  target.Show(*frm);
  // A screen saver's window may change size (a new monitor, another resolution); unlike the
  // form's screen, read once at start-up, the rules are given the new bounds, so the spray
  // stays in the middle of what can be seen.
  target.OnResize = [] {
    frm->SetWidth(platform::Screen->Width());
    frm->SetHeight(platform::Screen->Height());
    Table.ScreenWidth = platform::Screen->Width();
    Table.ScreenHeight = platform::Screen->Height();
  };
}
