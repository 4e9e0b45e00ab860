/*
 * Checks how ParseFormDescription turns text into a tree of FormObject values. One case parses a
 * well-formed text and inspects names, typed property values and the nested child; the
 * parameterised suite feeds in malformed texts and expects a FormDescriptionError that names the
 * line.
 */
#include "forms/FormDescription.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace forms;

namespace {

TEST(FormDescription, ReadsObjectsPropertiesAndNestedComponents) {
  const FormObject form = ParseFormDescription(R"(object frm: Tfrm
  Left = -3
  Caption = 'it''s'
  Color = clBlack
  // a comment
  object Timer1: TTimer
    Interval = 20
  end
end
)");
  EXPECT_EQ(form.name, "frm");
  EXPECT_EQ(form.className, "Tfrm");
  // Interval belongs to Timer1 and the comment line yields nothing, which leaves Left, Caption and
  // Color, in the order written.
  ASSERT_EQ(form.properties.size(), 3U);
  EXPECT_EQ(form.properties[0].name, "Left");
  EXPECT_EQ(form.properties[0].value.kind, FormValue::Kind::Integer);
  EXPECT_EQ(form.properties[0].value.integer, -3);
  EXPECT_EQ(form.properties[1].value.kind, FormValue::Kind::String);
  EXPECT_EQ(form.properties[1].value.text, "it's");
  EXPECT_EQ(form.properties[2].value.kind, FormValue::Kind::Identifier);
  EXPECT_EQ(form.properties[2].value.text, "clBlack");
  ASSERT_EQ(form.children.size(), 1U);
  EXPECT_EQ(form.children[0].name, "Timer1");
  EXPECT_EQ(form.children[0].className, "TTimer");
  EXPECT_EQ(form.children[0].properties[0].line, 7);
}

struct BadCase {
  const char* name;
  const char* text;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class FormDescriptionErrors : public testing::TestWithParam<BadCase> {};

TEST_P(FormDescriptionErrors, NameTheLine) {
  try {
    ParseFormDescription(GetParam().text);
    FAIL() << "accepted: " << GetParam().text;
  } catch (const FormDescriptionError& e) {
    // A substring search, so the message may carry more text around the expected part.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FormDescriptionErrors,
                         testing::Values(BadCase{"empty", "", "line 1: expected a name"},
                                         BadCase{"no_colon", "object frm Tfrm\nend", "line 1: expected ':'"},
                                         BadCase{"no_equals", "object frm: Tfrm\n  Left 0\nend", "line 2: expected '='"},
                                         BadCase{"open_string", "object frm: Tfrm\n  Caption = 'open\nend", "line 2: unterminated string"},
                                         BadCase{"no_end", "object frm: Tfrm\n  Left = 0\n", "line 3: expected a name"},
                                         BadCase{"text_after_end", "object a: T\nend\nend", "line 3: unexpected text"},
                                         BadCase{"integer_too_big", "object a: T\n Left = 99999999999999999999\nend", "line 2: bad integer"}),
                         CaseName());

} // namespace
