/*
 * Answers the two options that need only text on standard output. AnswerInformationOptions scans
 * the arguments in order, and the first match has its text built by Help or Version and written by
 * Print, whose result becomes the exit status. Nothing is kept between calls.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string Help(const std::string& program) {
  return "Usage: " + program + " [--help | --version]\n" +
         "       " + program + " [--window | --root [--output NAME] | --window-id ID]\n" +
         "A full-screen fountain of coloured sparks.\n"
         "\n"
         "Keys: Escape ends the program; Enter or Left arrow shows how far the spray has grown.\n"
         "\n"
         "  --help          show this help and exit\n"
         "  --version       show the version and exit\n"
         "  --window        the program's own full-screen window (the default)\n"
         "  --root          as a screen saver: draw on the window in XSCREENSAVER_WINDOW,\n"
         "                  else under a Wayland compositor (WAYLAND_DISPLAY) on the\n"
         "                  desktop's background, else on the root window; ends on\n"
         "                  SIGTERM, SIGINT or SIGHUP\n"
         "  --output NAME   with --root under Wayland: the output to draw on (else the\n"
         "                  compositor's choice)\n"
         "  --window-id ID  draw on the X11 window ID (decimal, or hexadecimal with 0x)\n"
         "\n"
         "The display is the one in DISPLAY or WAYLAND_DISPLAY; --window-id needs X11\n"
         "(DISPLAY), and so does --root where WAYLAND_DISPLAY is not set. See " +
         program + "(6).\n";
}

// TREVAN_VERSION has to be a string literal, since it is joined to its neighbours by adjacency
// before the + is applied.
std::string Version(const std::string& program) {
  return program + " " TREVAN_VERSION "\n"
                   "Copyright (C) 2026 the trevan developers\n"
                   "License MIT: <https://opensource.org/licenses/MIT>\n"
                   "This is free software: you are free to change and redistribute it.\n"
                   "There is NO WARRANTY, to the extent permitted by law.\n";
}

// stdout is buffered, so fputs can succeed on text that never arrives; the flush brings such an
// error out while the status can still report it.
int Print(const std::string& text, const std::string& program) {
  // As GNU programs do: output that could not be written (a full disk, a closed pipe) is an error.
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", program.c_str());
    return 1;
  }
  return 0;
}

} // namespace

// Matches are exact and the order decides: "--version --help" prints the version and never reaches
// the second argument, while "-help" or "--help=x" matches nothing.
std::optional<int> AnswerInformationOptions(int argc, char** argv, const char* program) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      return Print(Help(program), program);
    }
    if (argument == "--version") {
      return Print(Version(program), program);
    }
  }
  // Empty is distinct from status 0: a caller must test whether there is a value, not whether it
  // is zero, because a printed help also yields 0.
  return std::nullopt;
}
