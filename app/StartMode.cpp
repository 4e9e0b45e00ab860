/*
 * Turns the arguments into a StartMode in one pass from left to right. A later way of starting
 * replaces an earlier one, while the output's name is held apart and joined to the result at the
 * end. A non-empty refusal means the other fields are not to be acted on.
 */
#include "app/StartMode.h"

#include "app/ProgramName.h"
#include "platform/saver/TargetWindow.h"

#include <string_view>

namespace {

const std::string kUsage = std::string("usage: ") + kProgramName + " [--window | --root | --window-id ID]";

// Screen-saver programs have long taken their options with one dash as well as two.
bool Is(std::string_view argument, std::string_view name) {
  if (argument.substr(0, 2) == "--") {
    argument.remove_prefix(1);
  }
  return argument == name;
}

} // namespace

StartMode ReadStartMode(int argc, char** argv) {
  StartMode mode;
  // Kept outside mode because each way of starting assigns a whole new StartMode, which would wipe
  // a name read earlier, as in "--output NAME --root".
  std::string output;
  bool outputGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (Is(argument, "-output") || argument.rfind("--output=", 0) == 0) {
      const auto equals = argument.find('=');
      if (equals != std::string_view::npos) {
        output = std::string(argument.substr(equals + 1));
      } else if (i + 1 < argc) {
        // Stepping i here consumes the value, so the loop does not read it again as an option.
        output = argv[++i];
      } else {
        // Drops the name from an earlier --output, so that a last one without a value is still
        // refused.
        output.clear();
      }
      if (output.empty()) {
        mode.refusal = std::string(kProgramName) + ": --output needs the name of an output; " + kUsage;
        return mode;
      }
      outputGiven = true;
    } else if (Is(argument, "-window")) {
      mode = StartMode{};
    } else if (Is(argument, "-root")) {
      mode = StartMode{StartMode::Root, 0, std::string(argument), {}, {}};
    } else if (Is(argument, "-window-id") || argument.rfind("--window-id=", 0) == 0) {
      std::string_view value;
      const auto equals = argument.find('=');
      if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        mode.refusal = std::string(kProgramName) + ": --window-id needs a window id; " + kUsage;
        return mode;
      }
      const auto id = platform::ParseWindowId(value);
      if (!id) {
        mode.refusal = std::string(kProgramName) + ": '" + std::string(value) +
                       "' is not a window id (a number, decimal or hexadecimal with 0x); " + kUsage;
        return mode;
      }
      mode = StartMode{StartMode::WindowId, *id, "--window-id", {}, {}};
    }
    // Any other argument is ignored, as it always was.
  }
  // Tested only after the loop, since --root may follow --output and a later --window may undo it.
  if (outputGiven && mode.where != StartMode::Root) {
    mode.refusal = std::string(kProgramName) + ": --output picks the output --root draws on; " + kUsage;
    return mode;
  }
  mode.output = output;
  return mode;
}
