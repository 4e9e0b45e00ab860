#pragma once

#include <cstdint>
#include <string>

// How the program was asked to start, as screen-saver programs are asked: with no option (or
// --window) as the form of its own, with --root on the window the screen saver gives it in
// XSCREENSAVER_WINDOW or else on the screen's root window, with --window-id on any window named
// by its id; --output NAME picks the output --root draws on under a Wayland compositor. Read
// after --help and --version have been answered.
struct StartMode {
  enum Where { OwnForm, Root, WindowId };
  Where where = OwnForm;
  std::uint32_t windowId = 0; // for WindowId
  // The option that chose a window not the form's, as the user wrote it, for messages.
  std::string option;
  // Set when the command line cannot be obeyed: the one line to print, and exit status 2.
  std::string refusal;
  // For Root on Wayland: the output's name, empty for the compositor's choice.
  std::string output;
};

StartMode ReadStartMode(int argc, char** argv);
