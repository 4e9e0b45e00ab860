// A form description the form cannot apply stops the form's creation with an error that names
// the description, the line and what is wrong, whichever property or component it is.

#include "forms/FormDescription.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/FormBindings.h"
#include "platform/Resources.h"
#include "platform/Timer.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace platform;

namespace {

// The description the form under test is given; this binary carries no other resource.
std::string_view gDescription;

} // namespace

namespace platform {

// The form's description is looked up through this function, which the test binary defines itself
// so that a description can be a plain string in the table below. An empty span means there is no
// such resource, as the NoDescription case needs.
std::span<const unsigned char> FindProgramResource(std::string_view name) {
  if (name != "TBADFORM" || gDescription.empty()) {
    return {};
  }
  // A view of the test's own characters, not a copy: gDescription has to point at live text for as
  // long as the form reads it.
  return {reinterpret_cast<const unsigned char*>(gDescription.data()), gDescription.size()};
}

} // namespace platform

namespace {

// Publishes what a well-formed description of it would name: one timer and two handlers.
class TBadForm : public TForm {
public:
  // The name must equal the one FindProgramResource answers to, and it is also the name the error
  // messages carry.
  explicit TBadForm(TComponent* owner) : TForm(owner, "TBADFORM") {}
  // Stays null until a description with an object Timer1 is loaded.
  TTimer* Timer1 = nullptr;

protected:
  void Publish(FormBindings& bindings) override {
    bindings.Component("Timer1", Timer1);
    // A matching name alone is not enough to bind a handler: FormCreate takes only a sender, and
    // the case that names it for OnKeyDown expects to be told there is no such handler.
    bindings.Handler("FormCreate", this, &TBadForm::FormCreate);
    bindings.Handler("Timer1Timer", this, &TBadForm::Timer1Timer);
  }

private:
  void FormCreate(TObject*) {}
  void Timer1Timer(TObject*) {}
};

struct BadForm {
  const char* name;
  const char* description;
  // The complete message, compared character for character. Lines count from 1, the form's object
  // line being the first.
  const char* error;
};

void PrintTo(const BadForm& c, std::ostream* os) { *os << c.name; }

class FormApply : public testing::TestWithParam<BadForm> {
protected:
  // GoogleTest treats the TEST_F test and the instantiated TEST_P cases as two suites, so the
  // application is created and deleted once for each. Initialize is called through the global
  // Application pointer, which the constructor must have set by then.
  static void SetUpTestSuite() {
    app_ = new TApplication("trevan");
    Application->Initialize();
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static TApplication* app_;
};

TApplication* FormApply::app_ = nullptr;

TEST_P(FormApply, StopsTheFormWithAnErrorNamingTheLineAndTheProblem) {
  gDescription = GetParam().description;
  TBadForm form(nullptr);
  try {
    // The description is read during Load, so gDescription must be set before this call. An
    // exception of another type is not caught here and fails the test.
    form.Load();
    ADD_FAILURE() << "the description was applied without an error";
  } catch (const forms::FormDescriptionError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().error);
  }
  // Cleared so that a later test cannot load this description by accident.
  gDescription = {};
}

// The same description, well formed, is applied: the cases below fail for their one fault.
TEST_F(FormApply, AWellFormedDescriptionIsApplied) {
  gDescription = "object frm: TBadForm\n  Left = 0\n  Caption = 'x'\n  OnCreate = FormCreate\n"
                 "  object Timer1: TTimer\n    Interval = 20\n    Enabled = True\n    OnTimer = Timer1Timer\n  end\nend\n";
  TBadForm form(nullptr);
  EXPECT_NO_THROW(form.Load());
  // ASSERT rather than EXPECT, since the next line would dereference a null pointer.
  ASSERT_NE(form.Timer1, nullptr);
  EXPECT_EQ(form.Timer1->Interval(), 20U);
  gDescription = {};
}


INSTANTIATE_TEST_SUITE_P(
    Faults, FormApply,
    testing::Values(
        BadForm{"NoDescription", "", "the program carries no form description TBADFORM"},
        BadForm{"TextForAnInteger", "object frm: TBadForm\n  Left = 'ten'\nend\n",
                "form description TBADFORM, line 2: expected an integer for 'Left'"},
        BadForm{"IdentifierForAnInteger", "object frm: TBadForm\n  Height = clBlack\nend\n",
                "form description TBADFORM, line 2: expected an integer for 'Height'"},
        BadForm{"UnknownBorderStyle", "object frm: TBadForm\n  BorderStyle = bsRound\nend\n",
                "form description TBADFORM, line 2: unknown value 'bsRound' for 'BorderStyle'"},
        BadForm{"UnknownWindowState", "object frm: TBadForm\n  WindowState = wsHuge\nend\n",
                "form description TBADFORM, line 2: unknown value 'wsHuge' for 'WindowState'"},
        BadForm{"UnknownColourName", "object frm: TBadForm\n  Color = clPurple\nend\n",
                "form description TBADFORM, line 2: unknown value 'clPurple' for 'Color'"},
        BadForm{"IntegerForACaption", "object frm: TBadForm\n  Caption = 12\nend\n",
                "form description TBADFORM, line 2: expected a string for 'Caption'"},
        BadForm{"UnpublishedCreateHandler", "object frm: TBadForm\n  OnCreate = FormDestroy\nend\n",
                "form description TBADFORM, line 2: no published handler 'FormDestroy' for 'OnCreate'"},
        BadForm{"UnpublishedKeyHandler", "object frm: TBadForm\n  OnKeyDown = FormCreate\nend\n",
                "form description TBADFORM, line 2: no published handler 'FormCreate' for 'OnKeyDown'"},
        BadForm{"UnknownFormProperty", "object frm: TBadForm\n  Tag = 1\nend\n",
                "form description TBADFORM, line 2: unknown property 'Tag'"},
        BadForm{"UnknownComponentClass", "object frm: TBadForm\n  object Button1: TButton\n  end\nend\n",
                "form description TBADFORM: unknown component class 'TButton'"},
        BadForm{"UnpublishedComponent", "object frm: TBadForm\n  object Timer2: TTimer\n  end\nend\n",
                "form description TBADFORM: no published field 'Timer2'"},
        BadForm{"NegativeInterval", "object frm: TBadForm\n  object Timer1: TTimer\n    Interval = -1\n  end\nend\n",
                "form description TBADFORM, line 3: negative value for 'Interval'"},
        BadForm{"UnknownEnabledValue", "object frm: TBadForm\n  object Timer1: TTimer\n    Enabled = Yes\n  end\nend\n",
                "form description TBADFORM, line 3: unknown value 'Yes' for 'Enabled'"},
        BadForm{"UnpublishedTimerHandler",
                "object frm: TBadForm\n  object Timer1: TTimer\n    OnTimer = Timer2Timer\n  end\nend\n",
                "form description TBADFORM, line 3: no published handler 'Timer2Timer' for 'OnTimer'"},
        BadForm{"UnknownTimerProperty", "object frm: TBadForm\n  object Timer1: TTimer\n    Tag = 1\n  end\nend\n",
                "form description TBADFORM, line 3: unknown property 'Tag'"}),
    CaseName());

} // namespace
