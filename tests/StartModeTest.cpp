// The ways of starting a screen-saver program is asked for, read from the command line: the
// option that chose, the window id in each of its spellings, the output of --root, and the
// refusals with their line.

#include "app/StartMode.h"
#include "platform/saver/TargetWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line with what reading it must give. In a row with a refusal only the refusal is
// compared, so its where, windowId and output are mere fillers.
struct StartCase {
  const char* name;
  // The arguments after the program name, which the test puts in front itself.
  std::vector<std::string> args;
  StartMode::Where where;
  std::uint32_t windowId;
  const char* refusal; // "" when the command line is obeyed
  // Defaults to empty, so that only the rows about an obeyed --output need to give it.
  const char* output = "";
};

// Names the row in GoogleTest's messages instead of dumping the bytes of its strings and vector.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

// Looked for anywhere inside a refusal, since the reason comes before it.
const char kUsage[] = "usage: trevan [--window | --root | --window-id ID]";

// 0x400008 and 4194312 are the same id in two spellings, and 0x100000000 is 2^32, one more than 32
// bits hold. In LastOptionWins the closing --window also discards the id 9, so windowId is back at
// 0. OutputBeforeRoot is obeyed, so whether --output has its --root can be decided only after the
// whole line is read. Refusals that end in "; " go straight on to the usage.
const StartCase kStartCases[] = {
    {"NoOption", {}, StartMode::OwnForm, 0, ""},
    {"Window", {"--window"}, StartMode::OwnForm, 0, ""},
    {"Root", {"--root"}, StartMode::Root, 0, ""},
    {"RootWithOneDash", {"-root"}, StartMode::Root, 0, ""},
    {"WindowIdHex", {"--window-id", "0x400008"}, StartMode::WindowId, 0x400008, ""},
    {"WindowIdUpperHex", {"--window-id", "0X40000A"}, StartMode::WindowId, 0x40000A, ""},
    {"WindowIdDecimal", {"--window-id", "4194312"}, StartMode::WindowId, 0x400008, ""},
    {"WindowIdWithEquals", {"--window-id=0x400008"}, StartMode::WindowId, 0x400008, ""},
    {"WindowIdWithOneDash", {"-window-id", "17"}, StartMode::WindowId, 17, ""},
    {"LastOptionWins", {"--root", "--window-id", "9", "--window"}, StartMode::OwnForm, 0, ""},
    {"OtherArgumentsIgnored", {"-x", "--root", "--fps"}, StartMode::Root, 0, ""},
    {"WindowIdWithoutValue", {"--window-id"}, StartMode::OwnForm, 0, "trevan: --window-id needs a window id; "},
    {"WindowIdNotANumber", {"--window-id", "abc"}, StartMode::OwnForm, 0, "trevan: 'abc' is not a window id"},
    {"WindowIdTrailingJunk", {"--window-id", "12abc"}, StartMode::OwnForm, 0, "trevan: '12abc' is not a window id"},
    {"WindowIdBareHexPrefix", {"--window-id", "0x"}, StartMode::OwnForm, 0, "trevan: '0x' is not a window id"},
    {"WindowIdNegative", {"--window-id", "-5"}, StartMode::OwnForm, 0, "trevan: '-5' is not a window id"},
    {"WindowIdZero", {"--window-id", "0"}, StartMode::OwnForm, 0, "trevan: '0' is not a window id"},
    {"WindowIdTooLarge", {"--window-id", "0x100000000"}, StartMode::OwnForm, 0, "trevan: '0x100000000' is not a window id"},
    {"WindowIdEmpty", {"--window-id="}, StartMode::OwnForm, 0, "trevan: '' is not a window id"},
    {"RootOnOutput", {"--root", "--output", "DP-1"}, StartMode::Root, 0, "", "DP-1"},
    {"OutputBeforeRoot", {"--output=HDMI-A-1", "--root"}, StartMode::Root, 0, "", "HDMI-A-1"},
    {"OutputWithOneDash", {"-output", "eDP-1", "-root"}, StartMode::Root, 0, "", "eDP-1"},
    {"LastOutputWins", {"--root", "--output", "A", "--output", "B"}, StartMode::Root, 0, "", "B"},
    {"OutputWithoutValue", {"--root", "--output"}, StartMode::OwnForm, 0, "trevan: --output needs the name of an output; "},
    {"OutputEmpty", {"--root", "--output="}, StartMode::OwnForm, 0, "trevan: --output needs the name of an output; "},
    {"OutputWithoutRoot", {"--output", "DP-1"}, StartMode::OwnForm, 0, "trevan: --output picks the output --root draws on; "},
    {"OutputWithWindowId", {"--output", "DP-1", "--window-id", "5"}, StartMode::OwnForm, 0,
     "trevan: --output picks the output --root draws on; "},
};

class ReadingTheStartMode : public testing::TestWithParam<StartCase> {};

TEST_P(ReadingTheStartMode, GivesTheWindowOrTheOneLineRefusal) {
  const StartCase& c = GetParam();
  std::vector<std::string> storage = {"trevan"};
  // All the strings must be in place before any pointer is taken below: growing the vector later
  // could move them and leave argv pointing at freed memory.
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) {
    argv.push_back(arg.data());
  }
  // argv has no closing null pointer here, so the count is the only bound on it: {"--window-id"}
  // arrives as two entries with nothing behind them.
  const StartMode mode = ReadStartMode(static_cast<int>(argv.size()), argv.data());
  if (*c.refusal == '\0') {
    EXPECT_EQ(mode.refusal, "");
    EXPECT_EQ(mode.where, c.where);
    EXPECT_EQ(mode.windowId, c.windowId);
    EXPECT_EQ(mode.output, c.output);
    // Both ways must hold: --root and --window-id leave their name in option, while --window
    // leaves it empty just as no option at all does.
    EXPECT_EQ(mode.option.empty(), c.where == StartMode::OwnForm) << "the option names itself in messages";
  } else {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix; the wording after it stays free.
    EXPECT_EQ(mode.refusal.rfind(c.refusal, 0), 0U) << mode.refusal;
    EXPECT_NE(mode.refusal.find(kUsage), std::string::npos) << "the refusal gives the usage: " << mode.refusal;
    EXPECT_EQ(mode.refusal.find('\n'), std::string::npos) << "one line";
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the name of every row.
INSTANTIATE_TEST_SUITE_P(Cases, ReadingTheStartMode, testing::ValuesIn(kStartCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Both spellings reach up to 0xFFFFFFFF, which is 4294967295, and the next number gives no value
// rather than wrapping to 0. Spaces and a plus sign are refused although strtoul would skip or
// accept them, and a second 0x is not taken as another prefix.
TEST(ParseWindowId, ReadsTheWaysXscreensaverAndXwininfoWriteIds) {
  EXPECT_EQ(platform::ParseWindowId("0x400008"), 0x400008U);
  EXPECT_EQ(platform::ParseWindowId("0xffffffff"), 0xFFFFFFFFU);
  EXPECT_EQ(platform::ParseWindowId("4294967295"), 0xFFFFFFFFU);
  EXPECT_EQ(platform::ParseWindowId("4294967296"), std::nullopt);
  EXPECT_EQ(platform::ParseWindowId(" 12"), std::nullopt);
  EXPECT_EQ(platform::ParseWindowId("12 "), std::nullopt);
  EXPECT_EQ(platform::ParseWindowId("+12"), std::nullopt);
  EXPECT_EQ(platform::ParseWindowId("0x0x1"), std::nullopt);
}

} // namespace
