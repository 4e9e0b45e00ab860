// The texts the two keys show: the share of slots in use, and the exact Windows-1251 bytes.

#include "app/ProgressMessages.h"
#include "runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using runtime::AnsiToUtf8;

namespace {

struct PercentCase {
  int count;
  int percent;
};

// Makes a failing case readable, for example "537 slots: 53%".
void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.count << " slots: " << c.percent << "%"; }

class Progress : public testing::TestWithParam<PercentCase> {};

TEST_P(Progress, IsTheShareOfSlotsInUseRoundedDown) {
  // A full table is 1000 slots, so 537 slots are 53.7 percent and give 53. With 999 slots the
  // result stays at 99, and 100 appears only when the last slot is taken.
  EXPECT_EQ(ProgressPercent(GetParam().count), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Table, Progress,
                         testing::Values(PercentCase{0, 0}, PercentCase{9, 0}, PercentCase{10, 1}, PercentCase{537, 53},
                                         PercentCase{999, 99}, PercentCase{1000, 100}),
                         [](const auto& p) { return "Count" + std::to_string(p.param.count); });

// The bytes the texts have always had, written out as the code page has them: what the source
// spells in UTF-8 must come out exactly so.
TEST(ProgressMessages, AreTheWindows1251BytesTheyHaveAlwaysBeen) {
  EXPECT_EQ(CreditMessage(537), "\xCA\xF0\xEE\xED\xE4\xE8\xED \xCB.  2004\xE3.  \xC4\xD0\xCC-47"
                                "\r"
                                "\xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xEE 53%");
  EXPECT_EQ(DedicationMessage(1000), "\xC4\xEB\xFF \xC8\xF0\xEC\xE5\xED\xFB \xC3\xEE\xF0\xE2\xE0\xEB\xEE\xE2\xED\xFB "
                                     "\xD2\xE5\xF8\xF3\xEB\xEE\xE2\xEE\xE9"
                                     "\r"
                                     "\xC2\xDB\xCF\xCE\xCB\xCD\xC5\xCD\xCE 100% !!!");
}

TEST(ProgressMessages, AreTheExactWindows1251Texts) {
  // The messages are Windows-1251 bytes; converting them lets the expected text stand here
  // readably in UTF-8.
  EXPECT_EQ(AnsiToUtf8(CreditMessage(537)), "Крондин Л.  2004г.  ДРМ-47\rвыполнено 53%");
  EXPECT_EQ(AnsiToUtf8(CreditMessage(0)), "Крондин Л.  2004г.  ДРМ-47\rвыполнено 0%");
  EXPECT_EQ(AnsiToUtf8(DedicationMessage(1000)), "Для Ирмены Горваловны Тешуловой\rВЫПОЛНЕНО 100% !!!");
  EXPECT_EQ(CreditMessage(537).find('\n'), std::string::npos) << "the line break is a carriage return alone";
}

} // namespace
