#include "app/Options.h"

#include "app/ProgramName.h"
#include "platform/saver/TargetWindow.h"
#include "runtime/PrintableText.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

enum class Kind { Help, Version, Window, Root, Output, WindowId };

struct Option {
  Kind kind;
  std::string_view name;
  // The value's name in the usage and the help, for an option that takes one.
  std::string_view value;
  // Screen-saver programs have long taken their options with one dash as well as two.
  bool oneDashToo;
  // The way of starting this option adds to, for one that is not a way of its own; the usage
  // gives it in brackets after that one.
  std::optional<Kind> with;
  // Its lines in the help.
  std::string_view help;
};

// Every option there is. The help, the usage and the reader below are made from it.
constexpr Option kOptions[] = {
    {Kind::Help, "--help", {}, false, {}, "show this help and exit"},
    {Kind::Version, "--version", {}, false, {}, "show the version and exit"},
    {Kind::Window, "--window", {}, true, {}, "the program's own full-screen window (the default)"},
    {Kind::Root, "--root", {}, true, {},
     "as a screen saver: draw on the window in XSCREENSAVER_WINDOW,\n"
     "else under a Wayland compositor (WAYLAND_DISPLAY) on the\n"
     "desktop's background, else on the root window; ends on\n"
     "SIGTERM, SIGINT or SIGHUP"},
    {Kind::Output, "--output", "NAME", true, Kind::Root,
     "with --root under Wayland: the output to draw on (else the\n"
     "compositor's choice)"},
    {Kind::WindowId, "--window-id", "ID", true, {}, "draw on the X11 window ID (decimal, or hexadecimal with 0x)"},
};

// --help and --version are answered and end the program; the others choose how it starts.
bool Answers(const Option& option) { return option.kind == Kind::Help || option.kind == Kind::Version; }

// Texts here are built by appending rather than as "literal" + a temporary string: GCC 12 at -O3
// takes the latter for an overlapping copy (-Wrestrict), which stops a Release build with
// warnings as errors.
std::string Term(const Option& option) {
  std::string term(option.name);
  if (!option.value.empty()) {
    term += ' ';
    term += option.value;
  }
  return term;
}

// "trevan [--window | --root [--output NAME] | --window-id ID]": the options that answer, or
// the ways of starting, each with what may be added to it.
std::string Synopsis(bool answering) {
  std::string line = std::string(kProgramName) + " [";
  std::string_view separator;
  for (const Option& option : kOptions) {
    if (Answers(option) == answering && !option.with) {
      line += std::string(separator) + Term(option);
      for (const Option& added : kOptions) {
        if (added.with == option.kind) {
          line += " [" + Term(added) + "]";
        }
      }
      separator = " | ";
    }
  }
  return line + "]";
}

// A command line that cannot be obeyed: why, and the usage, on one line.
std::string Refusal(const std::string& why) { return std::string(kProgramName) + ": " + why + "; usage: " + Synopsis(false); }

std::string HelpText() {
  std::string text = "Usage: " + Synopsis(true) + "\n       " + Synopsis(false) + "\n";
  text += "A full-screen fountain of coloured sparks.\n"
          "\n"
          "Keys: Escape ends the program; Enter or Left arrow shows how far the spray has grown.\n"
          "\n";
  constexpr std::size_t kHelpColumn = 18;
  for (const Option& option : kOptions) {
    std::string line = "  " + Term(option);
    line.resize(std::max(line.size(), kHelpColumn - 2), ' ');
    line += "  ";
    for (const char c : option.help) {
      line += c;
      if (c == '\n') {
        line.append(kHelpColumn, ' ');
      }
    }
    text += line + "\n";
  }
  return text + "\n"
                "Give one of --window, --root and --window-id at most, and each option once; they\n"
                "may be written with one dash too, and ID or NAME after = (-window-id=ID). The\n"
                "display is the one in DISPLAY or WAYLAND_DISPLAY; --window-id needs X11\n"
                "(DISPLAY), and so does --root where WAYLAND_DISPLAY is not set. See " +
         kProgramName + "(6).\n";
}

std::string VersionText() {
  return std::string(kProgramName) + " " TREVAN_VERSION "\n"
         "Copyright (C) 2026 the trevan developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

int Print(const std::string& text) {
  // As GNU programs do: output that could not be written (a full disk, a closed pipe) is an error.
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", kProgramName);
    return 1;
  }
  return 0;
}

// One argument read as an option: which, as the user spelled its name, and the value written
// after '=', if any.
struct Spelled {
  const Option* option = nullptr;
  std::string_view name;
  std::optional<std::string_view> value;
};

Spelled Spelling(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  for (const Option& option : kOptions) {
    if (name == option.name || (option.oneDashToo && name == option.name.substr(1))) {
      if (equals == std::string_view::npos) {
        return {&option, name, std::nullopt};
      }
      // A value given to an option that takes none makes an argument of another kind.
      return option.value.empty() ? Spelled{} : Spelled{&option, name, argument.substr(equals + 1)};
    }
  }
  return {};
}

} // namespace

Options ReadOptions(int argc, char** argv) {
  Options read;
  std::string refusal;
  const Option* chosen = nullptr;
  std::string_view chosenName;
  // --output, as spelled, once given: it adds to --root and is no way of starting of its own.
  std::string_view outputName;
  for (int i = 1; i < argc; ++i) {
    const Spelled spelled = Spelling(argv[i]);
    if (spelled.option == nullptr) {
      continue;
    }
    const Option& option = *spelled.option;
    if (Answers(option)) {
      if (read.request == Options::Start) {
        read.request = option.kind == Kind::Help ? Options::ShowHelp : Options::ShowVersion;
      }
      continue;
    }
    std::optional<std::string_view> value = spelled.value;
    if (!option.value.empty() && !value && i + 1 < argc) {
      value = argv[++i];
    }
    if (!refusal.empty()) {
      // The first fault found is the one told; what follows is still read for --help.
      continue;
    }
    if (option.kind == Kind::Output) {
      if (!outputName.empty()) {
        refusal = Refusal(std::string(spelled.name) + " is given twice");
      } else if (!value || value->empty()) {
        refusal = Refusal(std::string(spelled.name) + " needs the name of an output");
      } else {
        outputName = spelled.name;
        read.mode.output = std::string(*value);
      }
      continue;
    }
    // Which window to draw on is one choice: a second one, even the same again, would leave
    // the user to guess which of them was taken.
    if (chosen == &option) {
      refusal = Refusal(std::string(spelled.name) + " is given twice");
      continue;
    }
    if (chosen != nullptr) {
      refusal = Refusal(std::string(chosenName) + " and " + std::string(spelled.name) + " cannot be given together");
      continue;
    }
    chosen = &option;
    chosenName = spelled.name;
    switch (option.kind) {
    case Kind::Root:
      read.mode = StartMode{StartMode::Root, 0, std::string(spelled.name), read.mode.output};
      break;
    case Kind::WindowId:
      if (!value) {
        refusal = Refusal(std::string(spelled.name) + " needs a window id");
      } else if (const auto id = platform::ParseWindowId(*value)) {
        read.mode = StartMode{StartMode::WindowId, *id, std::string(spelled.name), read.mode.output};
      } else {
        std::string why = "'";
        why += runtime::Printable(*value);
        why += "' is not a window id (a number, decimal or hexadecimal with 0x)";
        refusal = Refusal(why);
      }
      break;
    case Kind::Window: // the form's own, as with no option
    case Kind::Output:
    case Kind::Help:
    case Kind::Version:
      break;
    }
  }
  if (refusal.empty() && !outputName.empty() && read.mode.where != StartMode::Root) {
    refusal = Refusal(std::string(outputName) + " picks the output --root draws on");
  }
  if (read.request == Options::Start && !refusal.empty()) {
    read.request = Options::Refuse;
    read.refusal = refusal;
  }
  if (read.request != Options::Start) {
    read.mode = StartMode{};
  }
  return read;
}

std::optional<int> AnswerBeforeStarting(const Options& options) {
  switch (options.request) {
  case Options::ShowHelp:
    return Print(HelpText());
  case Options::ShowVersion:
    return Print(VersionText());
  case Options::Refuse:
    std::fprintf(stderr, "%s\n", options.refusal.c_str());
    return 2;
  case Options::Start:
    break;
  }
  return std::nullopt;
}
