/*
 * Checks truncation to int, integer-to-text conversion, random draws, Windows-1251 conversion and
 * the escaping of outside text against literal expected results. Truncation and escaping run over
 * tables in which each row becomes a test case of its own; the rest are plain tests. The Random
 * tests share the generator that RandSeed sets, so each seeds it before drawing and none depends
 * on the order of the tests. BoundedDraw takes its words from a callable, so its tests hand it
 * chosen 32-bit words and need no seed.
 */
#include "runtime/IntToStr.h"
#include "runtime/PrintableText.h"
#include "runtime/Random.h"
#include "runtime/TextCodec.h"
#include "runtime/Trunc.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace runtime;

namespace {

struct TruncCase {
  const char* name;
  long double in;
  int out;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TruncCase; without it a failing row would be printed as raw bytes.
void PrintTo(const TruncCase& c, std::ostream* os) { *os << c.name; }

class TruncTest : public testing::TestWithParam<TruncCase> {};

TEST_P(TruncTest, RoundsTowardZeroAndSaturates) {
  const TruncCase& c = GetParam();
  EXPECT_EQ(Trunc(c.in), c.out) << static_cast<double>(c.in);
  // The same value goes in again as a double, so both argument types must agree on the result.
  // 1e12 is far beyond int, where a plain cast would be undefined behaviour; the expected answer
  // is INT_MAX.
  EXPECT_EQ(Trunc(static_cast<double>(c.in)), c.out) << static_cast<double>(c.in);
}

INSTANTIATE_TEST_SUITE_P(Table, TruncTest,
                         testing::Values(TruncCase{"two_point_nine", 2.9L, 2}, TruncCase{"minus_half", -0.5L, 0},
                                         TruncCase{"minus_one_and_a_half", -1.5L, -1}, TruncCase{"zero", 0.0L, 0},
                                         TruncCase{"half_screen_width", 511.5L, 511}, TruncCase{"ninety_nine_point_nine", 99.9L, 99},
                                         TruncCase{"huge", 1e12L, INT_MAX}, TruncCase{"minus_huge", -1e12L, INT_MIN},
                                         TruncCase{"infinity", std::numeric_limits<long double>::infinity(), INT_MAX},
                                         TruncCase{"nan", std::numeric_limits<long double>::quiet_NaN(), 0}),
                         CaseName());

TEST(IntToStr, DecimalWithoutPaddingOrSeparators) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(53), "53");
  EXPECT_EQ(IntToStr(100), "100");
  EXPECT_EQ(IntToStr(1234567), "1234567");
  EXPECT_EQ(IntToStr(-42), "-42");
  // INT_MIN has no positive counterpart in int, so a conversion that negates first and then writes
  // digits would overflow here.
  EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
}

TEST(Random, StaysWithinItsBoundAndGivesZeroForEmptyRanges) {
  RandSeed(7);
  // A bound of 1 leaves 0 as the only legal result, and INT_MAX is the largest bound an int can
  // carry.
  for (int bound : {1, 2, 7, 45, 180, 1000, 16777215, INT_MAX}) {
    for (int i = 0; i < 2000; ++i) {
      const int value = Random(bound);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, bound);
    }
  }
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
}

TEST(Random, IsReproducibleForASeedAndDiffersAcrossSeeds) {
  auto run = [](std::uint64_t seed) {
    RandSeed(seed);
    std::array<int, 16> values{};
    for (int& v : values) {
      // With 2^30 possible values in each of 16 places, two different seeds giving equal arrays by
      // chance is practically impossible.
      v = Random(1 << 30);
    }
    return values;
  };
  EXPECT_EQ(run(1), run(1));
  EXPECT_NE(run(1), run(2));
}

TEST(Random, IsUniformOverSmallRanges) {
  RandSeed(2004);
  constexpr int kBins = 45;
  constexpr int kDraws = 450000;
  std::array<int, kBins> counts{};
  for (int i = 0; i < kDraws; ++i) {
    ++counts[static_cast<std::size_t>(Random(kBins))];
  }
  double chi2 = 0;
  // 450000 draws over 45 bins make 10000 expected per bin. A bin holding 10100 adds 100 * 100 /
  // 10000 = 1 to the sum.
  const double expected = static_cast<double>(kDraws) / kBins;
  for (int c : counts) {
    chi2 += (c - expected) * (c - expected) / expected;
  }
  // 44 degrees of freedom: the 99.9th percentile is about 78.7.
  EXPECT_LT(chi2, 78.7);
}

TEST(BoundedDraw, RejectsTheWordsThatWouldBiasTheResult) {
  // With a bound of 3 * 2^30, a plain modulo of 32-bit words would give the lowest quarter of
  // results twice as often. Words whose low product falls under 2^32 mod bound are redrawn.
  constexpr int kBound = 3 << 29; // 1610612736; 2^32 mod bound = 1073741824
  // The word 0 has a low product of 0, below 1073741824, and is redrawn. For 0x80000001 the 64-bit
  // product is 3 * 2^60 + 3 * 2^29: its low half, 1610612736, passes, and its high half,
  // 805306368, is kBound / 2.
  std::deque<std::uint32_t> words{0, 0x80000001U};
  int asked = 0;
  const int value = BoundedDraw(
      [&] {
        ++asked;
        const std::uint32_t w = words.front();
        words.pop_front();
        return w;
      },
      kBound);
  EXPECT_EQ(asked, 2) << "the first word lies in the rejected zone";
  EXPECT_EQ(value, kBound / 2);
}

TEST(BoundedDraw, MapsTheWholeWordRangeOntoTheBound) {
  // The callable repeats one word for ever, so the word must be one that is accepted; a rejected
  // one would be drawn again without end. For 180 the word 0x80000001 gives a high half of 90 and
  // a low half of 180, above 2^32 mod 180 = 76, whereas 0x80000000 would leave a low half of 0.
  auto once = [](std::uint32_t word, int bound) { return BoundedDraw([word] { return word; }, bound); };
  EXPECT_EQ(once(0xFFFFFFFFU, 45), 44);
  EXPECT_EQ(once(0x80000001U, 180), 90);
  EXPECT_EQ(once(0xFFFFFFFFU, 1), 0);
}

TEST(TextCodec, DecodesWindows1251) {
  EXPECT_EQ(AnsiToUtf8("\xD2\xD0\xC5\xC2\xC0\xCD!"), "ТРЕВАН!");
  EXPECT_EQ(AnsiToUtf8("a\rb 100%"), "a\rb 100%");
  // These two letters lie outside the unbroken run from 0xC0 to 0xFF that holds the rest of the
  // Russian alphabet, so an offset added to the byte would not decode them.
  EXPECT_EQ(AnsiToUtf8("\xB8\xA8"), "ёЁ");
  EXPECT_EQ(AnsiToUtf8("x\x98y"), "x\xEF\xBF\xBDy") << "the one undefined byte becomes U+FFFD";
  EXPECT_EQ(AnsiToUtf8(""), "");
}

TEST(TextCodec, EncodesWindows1251) {
  EXPECT_EQ(Utf8ToAnsi("ТРЕВАН!"), "\xD2\xD0\xC5\xC2\xC0\xCD!");
  EXPECT_EQ(Utf8ToAnsi("a\rb 100%"), "a\rb 100%");
  EXPECT_EQ(Utf8ToAnsi("ёЁ№€"), "\xB8\xA8\xB9\x88");
  EXPECT_EQ(Utf8ToAnsi(""), "");
  EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi("Для Ирмены")), "Для Ирмены");
  // Encoding is stricter than decoding: what cannot be expressed throws instead of being replaced
  // by a substitute character.
  EXPECT_THROW(Utf8ToAnsi("ä"), std::runtime_error) << "a letter the code page lacks";
  EXPECT_THROW(Utf8ToAnsi("\xD0"), std::runtime_error) << "a text cut inside a character";
  EXPECT_THROW(Utf8ToAnsi("x\xFFy"), std::runtime_error) << "a text that is not UTF-8";
}

// What a message shows of a text from outside: one line, nothing a terminal obeys, and still
// readable where it was harmless.
struct PrintableCase {
  const char* name;
  // A view with its own length, because one row holds a NUL byte at which a C string would end.
  std::string_view given;
  const char* shown;
};

const PrintableCase kPrintableCases[] = {
    {"PlainDisplayName", ":0.1", ":0.1"},
    {"Empty", "", ""},
    {"NewlineAndEscapeSequence", "evil\nline2\x1b[31m", "evil\\nline2\\e[31m"},
    {"NamedControls", "\a\b\t\v\f\r", "\\a\\b\\t\\v\\f\\r"},
    {"OtherControlsInHex", std::string_view("a\0b\x01\x1f\x7f", 6), "a\\x00b\\x01\\x1f\\x7f"},
    {"BackslashDoubled", "C:\\x41", "C:\\\\x41"},
    {"QuotesAndSpacesKept", "it's a \"name\"", "it's a \"name\""},
    {"CyrillicKept", "дисплей ТРЕВАН!", "дисплей ТРЕВАН!"},
    {"FourByteCharacterKept", "\xF0\x9F\x8E\x86", "\xF0\x9F\x8E\x86"},
    {"Utf8C1ControlEscaped", "a\xC2\x9B" "31mb\xC2\x85", "a\\u009b31mb\\u0085"},
    {"FirstCharacterPastC1Kept", "\xC2\xA0", "\xC2\xA0"},
    {"LoneC1ByteEscaped", "\x9b" "31m", "\\x9b31m"},
    {"Windows1251BytesEscaped", "\xD2\xD0\xC5", "\\xd2\\xd0\\xc5"},
    {"TruncatedSequenceAtTheEnd", "ab\xE2\x82", "ab\\xe2\\x82"},
    {"BrokenContinuation", "\xD0\n", "\\xd0\\n"},
    {"OverlongSlash", "\xC0\xAF", "\\xc0\\xaf"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "\\xe0\\x80\\xaf"},
    {"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"LastCodePointKept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
};

class PrintableText : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, ShowsOutsideTextOnOneLineWithControlsEscaped) {
  const std::string shown = Printable(GetParam().given);
  EXPECT_EQ(shown, GetParam().shown);
  for (const char c : shown) {
    // Plain char may be signed: the Cyrillic byte 0xD0 would then be negative and pass for a
    // control below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "a control byte is left in: " << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintableText, testing::ValuesIn(kPrintableCases), CaseName());

} // namespace
