// The message box under the offscreen platform: what it holds, how it is laid out, the ways a
// person dismisses it, and what it does when the window system takes it out of sight.

#include "app/ProgramName.h"
#include "app/Title.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace platform;
using namespace runtime;

namespace {

// "Крондин Л.  2004г.  ДРМ-47" CR "выполнено 53%", in Windows-1251 as the program passes it.
const AnsiString kCreditText = "\xCA\xF0\xEE\xED\xE4\xE8\xED \xCB.  2004\xE3.  \xC4\xD0\xCC-47\r"
                               "\xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xEE 53%";

class Box : public testing::Test {
protected:
  static void SetUpTestSuite() {
    app_ = new TApplication(kProgramName);
    Application->Initialize();
    Application->SetTitle(kTitle);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  static QDialog* OpenBox() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

  // Shows `text` and, once the box is up, runs `look` on it inside the box's own loop. `look`
  // must end with the box dismissed; should it not, the box is closed after `limitMs` and the
  // test fails. Returns whether the box was seen at all.
  bool WithBox(const AnsiString& text, const std::function<void(QDialog&)>& look, int limitMs = 5000) {
    bool seen = false;
    bool overran = false;
    QTimer::singleShot(50, [&] {
      QDialog* box = OpenBox();
      if (box == nullptr) {
        return;
      }
      seen = true;
      look(*box);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      if (QDialog* box = OpenBox()) {
        overran = true;
        box->done(QDialog::Rejected);
      }
    });
    guard.start(limitMs);
    ShowMessage(text);
    EXPECT_FALSE(overran) << "the box was still open after " << limitMs << " ms";
    EXPECT_EQ(OpenBox(), nullptr);
    return seen;
  }

  static TApplication* app_;
};

TApplication* Box::app_ = nullptr;

TEST_F(Box, HoldsTheTextInTwoLinesAndOnePlainOkButtonCentredUnderIt) {
  ASSERT_TRUE(WithBox(kCreditText, [](QDialog& box) {
    EXPECT_EQ(box.windowTitle().toStdString(), "ТРЕВАН!");

    const auto labels = box.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1) << "a label besides the text would be an icon";
    const QLabel& text = *labels.front();
    EXPECT_EQ(text.text().toStdString(), "Крондин Л.  2004г.  ДРМ-47\nвыполнено 53%");
    EXPECT_EQ(text.textFormat(), Qt::PlainText);
    const int line = text.fontMetrics().lineSpacing();
    EXPECT_GE(text.height(), 2 * line) << "the carriage return shows as a second line";
    EXPECT_LT(text.height(), 3 * line);

    const auto buttons = box.findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1);
    auto* ok = qobject_cast<QPushButton*>(buttons.front());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text().toStdString(), "OK") << "the plain word, no mnemonic";
    EXPECT_TRUE(ok->icon().isNull()) << "the button carries an icon";
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(box.focusWidget(), ok) << "Space goes to the button";

    // The text starts at the left margin: no icon column before it. The button sits below it,
    // centred in the box, and the margins around both are the same.
    const QMargins margins = box.layout()->contentsMargins();
    EXPECT_EQ(text.geometry().left(), margins.left());
    EXPECT_EQ(text.geometry().top(), margins.top());
    EXPECT_GT(ok->geometry().top(), text.geometry().bottom());
    EXPECT_LE(std::abs(ok->geometry().left() - (box.width() - 1 - ok->geometry().right())), 1)
        << "button " << ok->geometry().x() << "+" << ok->width() << " in a box " << box.width() << " wide";
    EXPECT_EQ(box.height() - 1 - ok->geometry().bottom(), margins.bottom());
    EXPECT_EQ(margins.left(), margins.right());
    EXPECT_EQ(margins.left(), margins.bottom());

    // Fixed size, and a title bar with a close button only.
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "the box can be resized";
    EXPECT_EQ(box.size(), box.minimumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box.isModal());

    QTest::keyClick(&box, Qt::Key_Escape);
  }));
}

struct TextCase {
  const char* name;
  AnsiString text;
  int lines;
  std::string shown;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class BoxText : public Box, public testing::WithParamInterface<TextCase> {};

TEST_P(BoxText, ShowsEachCarriageReturnAsALineBreak) {
  const TextCase& c = GetParam();
  ASSERT_TRUE(WithBox(c.text, [&](QDialog& box) {
    const QLabel& label = *box.findChild<QLabel*>();
    EXPECT_EQ(label.text().toStdString(), c.shown);
    const int line = label.fontMetrics().lineSpacing();
    EXPECT_GE(label.height(), c.lines * line);
    EXPECT_LT(label.height(), (c.lines + 1) * line);
    QTest::keyClick(&box, Qt::Key_Escape);
  }));
}

INSTANTIATE_TEST_SUITE_P(Texts, BoxText,
                         testing::Values(TextCase{"OneLine", "abc", 1, "abc"},
                                         TextCase{"CarriageReturn", "abc\rdef", 2, "abc\ndef"},
                                         TextCase{"CarriageReturnLineFeed", "abc\r\ndef", 2, "abc\ndef"},
                                         TextCase{"TwoCarriageReturns", "a\rb\rc", 3, "a\nb\nc"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Every way a person has of dismissing the box ends ShowMessage, and nothing else does.
struct Dismissal {
  const char* name;
  std::function<void(QDialog&, QPushButton&)> act;
};

void PrintTo(const Dismissal& d, std::ostream* os) { *os << d.name; }

class BoxDismissal : public Box, public testing::WithParamInterface<Dismissal> {};

TEST_P(BoxDismissal, EndsTheBox) {
  bool stillOpenBefore = false;
  ASSERT_TRUE(WithBox(kCreditText, [&](QDialog& box) {
    // Keys that are not the box's own leave it open.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_A, Qt::Key_Right}) {
      QTest::keyClick(&box, key);
    }
    stillOpenBefore = box.isVisible() && OpenBox() == &box;
    GetParam().act(box, *box.findChild<QPushButton*>());
  }, 2000));
  EXPECT_TRUE(stillOpenBefore) << "Left, A or Right dismissed the box";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BoxDismissal,
    testing::Values(Dismissal{"Escape", [](QDialog& box, QPushButton&) { QTest::keyClick(&box, Qt::Key_Escape); }},
                    Dismissal{"Return", [](QDialog& box, QPushButton&) { QTest::keyClick(&box, Qt::Key_Return); }},
                    Dismissal{"KeypadEnter",
                              [](QDialog& box, QPushButton&) { QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier); }},
                    Dismissal{"SpaceOnTheButton", [](QDialog&, QPushButton& ok) { QTest::keyClick(&ok, Qt::Key_Space); }},
                    Dismissal{"ClickOnTheButton", [](QDialog&, QPushButton& ok) { QTest::mouseClick(&ok, Qt::LeftButton); }},
                    Dismissal{"CloseButton", [](QDialog& box, QPushButton&) { box.close(); }}),
    [](const auto& p) { return std::string(p.param.name); });

// Minimised while open, however it happens, the box comes back: shown, not minimised, active,
// and still the box that Escape dismisses. (How soon is for the real desktop to show.)
struct Loss {
  const char* name;
  std::function<void(QDialog&)> lose;
};

void PrintTo(const Loss& l, std::ostream* os) { *os << l.name; }

class BoxLost : public Box, public testing::WithParamInterface<Loss> {};

TEST_P(BoxLost, TheBoxComesBackAndStillDismisses) {
  bool back = false;
  ASSERT_TRUE(WithBox(kCreditText, [&](QDialog& box) {
    GetParam().lose(box);
    back = QTest::qWaitFor([&] {
      return box.isVisible() && !box.isMinimized() && box.windowHandle()->isExposed() &&
             QApplication::activeWindow() == &box && OpenBox() == &box;
    });
    QTest::keyClick(&box, Qt::Key_Escape);
  }));
  EXPECT_TRUE(back) << "the box did not come back shown and active";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BoxLost,
    testing::Values(Loss{"ShowMinimized", [](QDialog& box) { box.showMinimized(); }},
                    Loss{"WindowStateOfTheWidget", [](QDialog& box) { box.setWindowState(Qt::WindowMinimized); }},
                    Loss{"WindowStateOfTheWindow",
                         [](QDialog& box) { box.windowHandle()->setWindowStates(Qt::WindowMinimized); }},
                    Loss{"AgainOnceBack",
                         [](QDialog& box) {
                           box.showMinimized();
                           ASSERT_TRUE(QTest::qWaitFor([&] { return !box.isMinimized(); }));
                           box.showMinimized();
                         }}),
    [](const auto& p) { return std::string(p.param.name); });

// A window system that takes the box away each time it comes back would leave a box nobody
// can reach; it is brought back again and again, but after a while counts as dismissed, and
// the program goes on.
TEST_F(Box, ABoxThatKeepsBeingTakenAwayCountsAsDismissed) {
  int losses = 0;
  std::function<void()> takeAway;
  ASSERT_TRUE(WithBox(kCreditText, [&](QDialog& box) {
    takeAway = [&] {
      if (OpenBox() != &box) {
        return;
      }
      if (!box.isMinimized()) {
        ++losses;
        box.showMinimized();
      }
      QTimer::singleShot(10, &box, takeAway);
    };
    takeAway();
  }));
  EXPECT_GE(losses, 5) << "it gave up before it tried to come back";
}

} // namespace
