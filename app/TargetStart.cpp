#include "app/TargetStart.h"

#include "app/Unit1.h"
#include "app/ProgramName.h"
#include "platform/Screen.h"
#include "platform/saver/LayerTarget.h"
#include "platform/saver/StopSignals.h"
#include "platform/saver/TargetWindow.h"

#include <cstdio>

std::unique_ptr<platform::SaverTarget> OpenTarget(const StartMode& mode, platform::SaverDisplay display) {
  try {
    std::unique_ptr<platform::SaverTarget> target;
    if (display == platform::SaverDisplay::WaylandBackground) {
      target = platform::LayerTarget::Open(mode.output);
    } else if (mode.where == StartMode::Root) {
      target = platform::TargetWindow::OpenRoot();
    } else {
      target = platform::TargetWindow::Open(mode.windowId);
    }
    platform::EndLoopOnStopSignals();
    return target;
  } catch (const platform::TargetWindowError& error) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, error.what());
    return nullptr;
  }
}

void ShowFormOn(platform::SaverTarget& target) {
  target.Show(*frm);
  // A screen saver's window or the desktop's background may change size (a new monitor,
  // another resolution); unlike the form's screen, read once at start-up, the rules are given
  // the new bounds, so the spray stays in the middle of what can be seen.
  target.OnResize = [] {
    frm->SetWidth(platform::Screen->Width());
    frm->SetHeight(platform::Screen->Height());
    Table.ScreenWidth = platform::Screen->Width();
    Table.ScreenHeight = platform::Screen->Height();
  };
}
