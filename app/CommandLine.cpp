#include "app/CommandLine.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr char kHelp[] =
    "Usage: trevan [--help | --version]\n"
    "       trevan [--window | --root | --window-id ID]\n"
    "A full-screen fountain of coloured sparks.\n"
    "\n"
    "Keys: Escape ends the program; Enter or Left arrow shows how far the spray has grown.\n"
    "\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "  --window        the program's own full-screen window (the default)\n"
    "  --root          as a screen saver: draw on the window in XSCREENSAVER_WINDOW,\n"
    "                  or else on the root window; ends on SIGTERM, SIGINT or SIGHUP\n"
    "  --window-id ID  draw on the X11 window ID (decimal, or hexadecimal with 0x)\n"
    "\n"
    "The display is the one in DISPLAY or WAYLAND_DISPLAY; --root and --window-id need\n"
    "X11 (DISPLAY). See trevan(6).\n";

constexpr char kVersion[] = "trevan " TREVAN_VERSION "\n"
                            "Copyright (C) 2026 the trevan developers\n"
                            "License MIT: <https://opensource.org/licenses/MIT>\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";

int Print(const char* text) {
  // As GNU programs do: output that could not be written (a full disk, a closed pipe) is an error.
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "trevan: cannot write to standard output\n");
    return 1;
  }
  return 0;
}

} // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      return Print(kHelp);
    }
    if (argument == "--version") {
      return Print(kVersion);
    }
  }
  return std::nullopt;
}
