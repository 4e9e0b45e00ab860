// The command line as the one reader takes it: the information options, the ways of starting
// a screen-saver program is asked for with the window id in each of its spellings, the output
// of --root, and the refusals with their one line.

#include "app/Options.h"
#include "platform/saver/TargetWindow.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row pairs an argument list, without the program name, with what the reader must make of it.
// The parameterised test turns a row into argc and argv, calls ReadOptions once, and then checks
// either the start mode or the refusal, depending on the request the row expects. The last test
// goes past the command line and gives the id parser its limits and stray characters directly.
struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  Options::Request request;
  // Compared for every row, whatever the request. A refused or informational command line must
  // therefore report OwnForm and id 0, even when a valid --root or --window-id came first, as in
  // RootThenWindowId.
  StartMode::Where where;
  // 0 means no window was given. It cannot be mistaken for a real id, because the reader refuses
  // "0" as a value.
  std::uint32_t windowId;
  // For Start, the option as messages name it; for Refuse, what the line says before the usage.
  const char* said;
  // Kept last with a default, so that the rows without --output can leave it out and still expect
  // an empty name.
  const char* output = ""; // for Start
};

// An array rather than a pointer, so that sizeof gives the length of the text, plus one for the
// terminating null.
const char kUsage[] = "usage: trevan [--window | --root [--output NAME] | --window-id ID]";

constexpr auto Start = Options::Start;
constexpr auto Refuse = Options::Refuse;
constexpr auto Help = Options::ShowHelp;
constexpr auto Version = Options::ShowVersion;
constexpr auto Own = StartMode::OwnForm;
constexpr auto Root = StartMode::Root;
constexpr auto Id = StartMode::WindowId;

// Together the rows fix an order of precedence. --help or --version wins over any fault, and the
// first of the two wins over the other. Next comes the first fault met from left to right:
// "--window-id zz --root --root" complains of 'zz', not of the repeated --root. An --output
// without --root is reported only if nothing else is wrong. Arguments the reader does not know are
// skipped, and "--root=1" is one of them, so the "--window-id 5" after it starts with id 5 and no
// conflict.
const OptionsCase kOptionsCases[] = {
    {"NoOption", {}, Start, Own, 0, ""},
    {"Window", {"--window"}, Start, Own, 0, ""},
    {"WindowWithOneDash", {"-window"}, Start, Own, 0, ""},
    {"Root", {"--root"}, Start, Root, 0, "--root"},
    {"RootWithOneDash", {"-root"}, Start, Root, 0, "-root"},
    {"WindowIdHex", {"--window-id", "0x400008"}, Start, Id, 0x400008, "--window-id"},
    {"WindowIdUpperHex", {"--window-id", "0X40000A"}, Start, Id, 0x40000A, "--window-id"},
    {"WindowIdDecimal", {"--window-id", "4194312"}, Start, Id, 0x400008, "--window-id"},
    {"WindowIdWithEquals", {"--window-id=0x400008"}, Start, Id, 0x400008, "--window-id"},
    {"WindowIdWithOneDash", {"-window-id", "17"}, Start, Id, 17, "-window-id"},
    {"WindowIdWithOneDashAndEquals", {"-window-id=0x11"}, Start, Id, 17, "-window-id"},
    {"OtherArgumentsIgnored", {"-x", "--root", "--fps", "window", "---root"}, Start, Root, 0, "--root"},
    {"ValueOfAnOptionWithoutOneIgnored", {"--root=1", "--window-id", "5"}, Start, Id, 5, "--window-id"},
    {"Help", {"--help"}, Help, Own, 0, ""},
    {"Version", {"--version"}, Version, Own, 0, ""},
    {"FirstInformationOptionWins", {"-x", "--version", "--help"}, Version, Own, 0, ""},
    {"HelpAnsweredDespiteAFault", {"--root", "--window-id", "zz", "--help"}, Help, Own, 0, ""},
    {"HelpHasNoOneDashSpelling", {"-help"}, Start, Own, 0, ""},
    {"RootThenWindowId", {"--root", "--window-id", "5"}, Refuse, Own, 0, "--root and --window-id cannot be given together"},
    {"WindowIdThenRoot", {"--window-id", "5", "--root"}, Refuse, Own, 0, "--window-id and --root cannot be given together"},
    {"WindowThenRoot", {"--window", "--root"}, Refuse, Own, 0, "--window and --root cannot be given together"},
    {"OneDashSpellingsTogether", {"-root", "-window-id=5"}, Refuse, Own, 0, "-root and -window-id cannot be given together"},
    {"WindowIdTwice", {"--window-id", "1", "--window-id", "2"}, Refuse, Own, 0, "--window-id is given twice"},
    {"WindowIdTwiceAlike", {"--window-id=1", "-window-id", "1"}, Refuse, Own, 0, "-window-id is given twice"},
    {"RootTwice", {"--root", "-root"}, Refuse, Own, 0, "-root is given twice"},
    {"WindowTwice", {"--window", "--window"}, Refuse, Own, 0, "--window is given twice"},
    {"FirstFaultTold", {"--window-id", "zz", "--root", "--root"}, Refuse, Own, 0, "'zz' is not a window id"},
    {"WindowIdWithoutValue", {"--window-id"}, Refuse, Own, 0, "--window-id needs a window id"},
    {"OneDashWindowIdWithoutValue", {"-window-id"}, Refuse, Own, 0, "-window-id needs a window id"},
    {"WindowIdNotANumber", {"--window-id", "abc"}, Refuse, Own, 0, "'abc' is not a window id"},
    {"OneDashWindowIdWithEqualsNotANumber", {"-window-id=abc"}, Refuse, Own, 0, "'abc' is not a window id"},
    {"WindowIdTrailingJunk", {"--window-id", "12abc"}, Refuse, Own, 0, "'12abc' is not a window id"},
    {"WindowIdBareHexPrefix", {"--window-id", "0x"}, Refuse, Own, 0, "'0x' is not a window id"},
    {"WindowIdNegative", {"--window-id", "-5"}, Refuse, Own, 0, "'-5' is not a window id"},
    {"WindowIdZero", {"--window-id", "0"}, Refuse, Own, 0, "'0' is not a window id"},
    {"WindowIdTooLarge", {"--window-id", "0x100000000"}, Refuse, Own, 0, "'0x100000000' is not a window id"},
    {"WindowIdEmpty", {"--window-id="}, Refuse, Own, 0, "'' is not a window id"},
    {"WindowIdValueTakenEvenIfAnOption", {"--window-id", "--root"}, Refuse, Own, 0, "'--root' is not a window id"},
    {"WindowIdValueEscaped", {"--window-id", "1\n\x1b[2J"}, Refuse, Own, 0, "'1\\n\\e[2J' is not a window id"},
    {"RootOnOutput", {"--root", "--output", "DP-1"}, Start, Root, 0, "--root", "DP-1"},
    {"OutputBeforeRoot", {"--output=HDMI-A-1", "--root"}, Start, Root, 0, "--root", "HDMI-A-1"},
    {"OutputWithOneDash", {"-output", "eDP-1", "-root"}, Start, Root, 0, "-root", "eDP-1"},
    {"OutputWithOneDashAndEquals", {"-root", "-output=eDP-1"}, Start, Root, 0, "-root", "eDP-1"},
    {"OutputValueTakenEvenIfAnOption", {"--root", "--output", "--window"}, Start, Root, 0, "--root", "--window"},
    {"OutputTwice", {"--root", "--output", "A", "--output", "B"}, Refuse, Own, 0, "--output is given twice"},
    {"OutputTwiceAlike", {"--output=A", "-output", "A", "--root"}, Refuse, Own, 0, "-output is given twice"},
    {"OutputWithoutValue", {"--root", "--output"}, Refuse, Own, 0, "--output needs the name of an output"},
    {"OutputEmpty", {"--root", "--output="}, Refuse, Own, 0, "--output needs the name of an output"},
    {"OutputWithoutRoot", {"--output", "DP-1"}, Refuse, Own, 0, "--output picks the output --root draws on"},
    {"OutputWithWindow", {"--window", "-output", "DP-1"}, Refuse, Own, 0, "-output picks the output --root draws on"},
    {"OutputWithWindowId", {"--output", "DP-1", "--window-id", "5"}, Refuse, Own, 0, "--output picks the output --root draws on"},
    {"OutputFaultBeforeAnother", {"--output=", "--root", "--root"}, Refuse, Own, 0, "--output needs the name of an output"},
    {"OtherFaultBeforeOutputAlone", {"--output", "DP-1", "--window-id", "zz"}, Refuse, Own, 0, "'zz' is not a window id"},
    {"HelpAnsweredDespiteOutputAlone", {"--output", "DP-1", "--help"}, Help, Own, 0, ""},
};

class ReadingTheOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(ReadingTheOptions, GivesTheRequestTheWindowOrTheOneLineRefusal) {
  const OptionsCase& c = GetParam();
  // Slot 0 is the program name, as main receives it; the options start at index 1.
  std::vector<std::string> storage = {"trevan"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  // Filled only once storage is complete: these pointers lead into its strings, and a later
  // insertion could reallocate the vector and leave them dangling.
  std::vector<char*> argv;
  // By non-const reference: data() must give a writable char*, and it must point into storage
  // rather than into a copy that dies with each pass.
  for (std::string& arg : storage) {
    argv.push_back(arg.data());
  }
  // The count includes the program name. No null pointer follows the last entry here, so the
  // reader has to stop at the count.
  const Options options = ReadOptions(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(options.request, c.request);
  EXPECT_EQ(options.mode.where, c.where);
  EXPECT_EQ(options.mode.windowId, c.windowId);
  // Chosen by the request the row expects, not by the one returned.
  if (c.request == Refuse) {
    // Only the start and the end of the line are compared, so what joins the message to the usage
    // is left open.
    const std::string start = std::string("trevan: ") + c.said;
    EXPECT_EQ(options.refusal.substr(0, start.size()), start);
    EXPECT_EQ(options.refusal.substr(options.refusal.size() - (sizeof kUsage - 1)), kUsage) << "the refusal ends in the usage";
    // This matters most for WindowIdValueEscaped, whose value holds a real newline and an escape
    // byte: the refusal must show them as the visible characters \n and \e.
    EXPECT_EQ(options.refusal.find('\n'), std::string::npos) << "one line";
  } else {
    EXPECT_EQ(options.refusal, "");
    // Help, version and the form's own window expect an empty name here, so even a given --window
    // is not recorded.
    EXPECT_EQ(options.mode.option, c.said) << "the option names itself in messages as it was written";
    EXPECT_EQ(options.mode.output, c.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingTheOptions, testing::ValuesIn(kOptionsCases), CaseName());

// The whole string must be the number. The largest 32-bit value, 4294967295 or 0xffffffff, is
// accepted, and one more gives nullopt instead of wrapping round to 0.
TEST(ParseWindowId, ReadsTheWaysXscreensaverAndXwininfoWriteIds) {
  EXPECT_EQ(platform::ParseWindowId("0x400008"), 0x400008U);
  EXPECT_EQ(platform::ParseWindowId("0xffffffff"), 0xFFFFFFFFU);
  EXPECT_EQ(platform::ParseWindowId("4294967295"), 0xFFFFFFFFU);
  EXPECT_EQ(platform::ParseWindowId("4294967296"), std::nullopt);
  // Surrounding blanks and a plus sign are refused, though strtoul would accept a leading blank or
  // plus.
  EXPECT_EQ(platform::ParseWindowId(" 12"), std::nullopt);
  EXPECT_EQ(platform::ParseWindowId("12 "), std::nullopt);
  EXPECT_EQ(platform::ParseWindowId("+12"), std::nullopt);
  // The prefix counts once: after the first 0x, the rest, "0x1", must be hex digits, and x is not
  // one.
  EXPECT_EQ(platform::ParseWindowId("0x0x1"), std::nullopt);
}

} // namespace
