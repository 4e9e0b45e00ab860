#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The command line, read in one place. The program itself needs none: --help and --version
// answer what a Linux user asks before anything touches the window system, and the ways of
// starting screen-saver programs are asked for (--window, --root, --window-id) choose the
// window it draws on, and --output the Wayland output of --root. Every option, its line in the help and its part of the usage are kept in
// the one table in Options.cpp; the manual page and the tests are checked against the help.

// How the program was asked to start: with no option (or --window) as the form of its own,
// with --root on the window the screen saver gives it in XSCREENSAVER_WINDOW, else under a
// Wayland compositor on the desktop's background, else on the screen's root window, with
// --window-id on any window named by its id.
struct StartMode {
  enum Where { OwnForm, Root, WindowId };
  Where where = OwnForm;
  std::uint32_t windowId = 0; // for WindowId
  // The option that chose a window not the form's, as the user spelled it, for messages.
  std::string option;
  // For Root: the Wayland output --output named, empty for the compositor's choice.
  std::string output;
};

// What the command line asks for. --help or --version anywhere is answered, the first of them
// given; otherwise a command line that cannot be obeyed (a window id or an output's name
// missing, a window id not a number, two ways of starting, an option given twice, or --output
// without --root) is refused. Arguments that are none of the options
// are ignored, as they always were.
struct Options {
  enum Request { Start, ShowHelp, ShowVersion, Refuse };
  Request request = Start;
  StartMode mode; // for Start
  // For Refuse: the one line to print, which ends in the usage; the exit status is 2.
  std::string refusal;
};

Options ReadOptions(int argc, char** argv);

// Answers what needs no window system: prints the help or the version on stdout, or the
// refusal on stderr, and returns the exit status. Nothing, for a start.
std::optional<int> AnswerBeforeStarting(const Options& options);
