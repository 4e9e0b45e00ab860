#include "app/ProgramName.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/qt/FormWindow.h"
#include "support/OpenBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// The program's form under the offscreen platform, with real key events sent to its window.
// A box opened by a key runs its own loop, so each test looks at it from a timer inside that
// loop and then dismisses it the way a person would.
class Keyboard : public testing::Test {
protected:
  static void SetUpTestSuite() {
    app_ = new TApplication(kProgramName);
    Application->Initialize();
    Application->SetTitle(kTitle);
    Application->CreateForm(frm);
    frm->Show();
    // Count the animation's ticks without changing what they do.
    platform::TNotifyEvent tick = frm->Timer1->OnTimer;
    frm->Timer1->OnTimer = [tick](TObject* sender) {
      ++ticks_;
      tick(sender);
    };
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  struct SeenBox {
    bool open = false;
    QString title;
    QString text;
    int buttons = 0;
    QString buttonText;
    bool icon = true;
    bool ownedByTheForm = false;
    QPoint offCentre;
    int ticksWhileOpen = 0;
    int countWhenOpened = 0;
  };

  // Presses `key` on the form; once the box it opens has been up for `openMs`, records what it
  // shows, then presses `dismiss` on it. Returns what was seen.
  SeenBox Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::Key dismiss = Qt::Key_Escape,
                int openMs = 200) {
    SeenBox seen;
    int ticksAtOpen = 0;
    // Declared after what the timers below capture, so that it goes first and takes with it any
    // timer still pending: none can fire once those are gone.
    QObject timers;
    QTimer::singleShot(30, &timers, [&] {
      auto* box = OpenBox();
      if (box == nullptr) {
        return;
      }
      seen.open = true;
      seen.countWhenOpened = Table.ParticleCount;
      ticksAtOpen = ticks_;
      QTimer::singleShot(openMs, &timers, [&, box = QPointer<QDialog>(box)] {
        if (box == nullptr) {
          return;
        }
        seen.title = box->windowTitle();
        const auto labels = box->findChildren<QLabel*>();
        seen.text = labels.size() == 1 ? labels.front()->text() : QString();
        const auto buttons = box->findChildren<QAbstractButton*>();
        seen.buttons = static_cast<int>(buttons.size());
        seen.buttonText = buttons.isEmpty() ? QString() : buttons.front()->text();
        // An icon would be a second label holding a picture, or a picture on the button.
        seen.icon = labels.size() != 1 || buttons.isEmpty() || !buttons.front()->icon().isNull();
        seen.ownedByTheForm = box->windowHandle() != nullptr &&
                              box->windowHandle()->transientParent() == frm->Handle()->windowHandle();
        const QRect frame = box->frameGeometry();
        seen.offCentre = frame.center() - QGuiApplication::primaryScreen()->geometry().center();
        seen.ticksWhileOpen = ticks_ - ticksAtOpen;
        QTest::keyClick(box, dismiss);
      });
    });
    QTest::keyClick(frm->Handle(), key, mods);
    return seen;
  }

  static TApplication* app_;
  static int ticks_;
};

TApplication* Keyboard::app_ = nullptr;
int Keyboard::ticks_ = 0;

TEST_F(Keyboard, EnterShowsTheCreditBoxWhileTheAnimationGoesOnAndEscapeDismissesIt) {
  Table.ParticleCount = 537;
  const SeenBox seen = Press(Qt::Key_Return);
  ASSERT_TRUE(seen.open) << "no modal box";
  EXPECT_EQ(seen.title.toStdString(), "ТРЕВАН!");
  EXPECT_EQ(seen.text.toStdString(), "Крондин Л.  2004г.  ДРМ-47\nвыполнено 53%");
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_EQ(QString(seen.buttonText).remove(QLatin1Char('&')).toStdString(), "OK");
  EXPECT_FALSE(seen.icon);
  EXPECT_TRUE(seen.ownedByTheForm) << "the box is not a dialog of the form's window";
  EXPECT_LE(std::abs(seen.offCentre.x()), 1);
  EXPECT_LE(std::abs(seen.offCentre.y()), 1);
  EXPECT_GE(seen.ticksWhileOpen, 3) << "ticks keep reaching the form behind the box";
  EXPECT_TRUE(frm->Visible()) << "dismissing the box leaves the form open";
}

TEST_F(Keyboard, ShiftEnterAndKeypadEnterActAsEnter) {
  Table.ParticleCount = 10;
  for (auto [key, mods] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                           std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
    const SeenBox seen = Press(key, mods, Qt::Key_Return, 30);
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.text.toStdString(), "Крондин Л.  2004г.  ДРМ-47\nвыполнено 1%");
  }
  EXPECT_TRUE(frm->Visible());
}

TEST_F(Keyboard, LeftArrowShowsTheDedicationBox) {
  Table.ParticleCount = 999;
  const SeenBox seen = Press(Qt::Key_Left, Qt::ControlModifier, Qt::Key_Return, 30);
  ASSERT_TRUE(seen.open);
  EXPECT_EQ(seen.title.toStdString(), "ТРЕВАН!");
  EXPECT_EQ(seen.text.toStdString(), "Для Ирмены Горваловны Тешуловой\nВЫПОЛНЕНО 99% !!!");
}

TEST_F(Keyboard, ThePercentageIsTakenWhenTheKeyIsPressed) {
  Table.ParticleCount = 200;
  SeenBox seen;
  QObject timers; // after what the timers capture: see Press
  QTimer::singleShot(30, &timers, [&] {
    Table.ParticleCount = 990; // slots activated behind the box
    auto* box = OpenBox();
    ASSERT_NE(box, nullptr);
    QTimer::singleShot(30, &timers, [&, box = QPointer<QDialog>(box)] {
      if (box == nullptr) {
        return;
      }
      seen.text = box->findChild<QLabel*>()->text();
      QTest::keyClick(box, Qt::Key_Escape);
    });
  });
  QTest::keyClick(frm->Handle(), Qt::Key_Return);
  EXPECT_TRUE(seen.text.endsWith(QStringLiteral("выполнено 20%"))) << seen.text.toStdString();
}

TEST_F(Keyboard, OtherKeysDoNothing) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_A, Qt::Key_Right, Qt::Key_F1, Qt::Key_Shift, Qt::Key_Up}) {
    bool opened = false;
    QObject timers; // after what the timer captures: see Press
    QTimer::singleShot(0, &timers, [&] {
      if (OpenBox() != nullptr) {
        opened = true;
        QTest::keyClick(OpenBox(), Qt::Key_Escape);
      }
    });
    QTest::keyClick(frm->Handle(), key);
    QTest::qWait(5);
    EXPECT_FALSE(opened) << "key " << key;
    EXPECT_TRUE(frm->Visible()) << "key " << key;
  }
}

// Window managers minimise a dialog together with the window it belongs to. Brought back, the
// box brings the form back with it, and Escape then dismisses the box only.
TEST_F(Keyboard, ABoxMinimisedWithTheFormBringsBothBack) {
  bool boxBack = false;
  bool formBack = false;
  QObject timers; // after what the timer captures: see Press
  QTimer::singleShot(30, &timers, [&] {
    auto* box = OpenBox();
    ASSERT_NE(box, nullptr);
    frm->Handle()->showMinimized();
    box->showMinimized();
    boxBack = QTest::qWaitFor([&] { return box->isVisible() && !box->isMinimized() && OpenBox() == box; });
    formBack = QTest::qWaitFor([&] { return frm->Visible() && !frm->Handle()->isMinimized(); });
    QTest::keyClick(box, Qt::Key_Escape);
  });
  QTest::keyClick(frm->Handle(), Qt::Key_Return);
  EXPECT_TRUE(boxBack);
  EXPECT_TRUE(formBack);
  EXPECT_TRUE(frm->Visible()) << "Escape on the box closed the form";
}

// The box holds the form's input while it is open: a key on the form opens no second box and
// Escape there does not end the program, nor does the window system's request to close the form.
TEST_F(Keyboard, WhileABoxIsOpenTheFormTakesNoKeysAndRefusesToClose) {
  int moreBoxes = 0;
  bool formClosed = true;
  bool formVisible = false;
  QObject timers; // after what the timer captures: see Press
  QTimer::singleShot(30, &timers, [&] {
    QDialog* box = OpenBox();
    ASSERT_NE(box, nullptr);
    // A key that got through would open a box of its own and wait in its loop: there this
    // counts it and closes it, so that the test fails rather than waits.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&moreBoxes, box] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* other = qobject_cast<QDialog*>(widget); other != nullptr && other != box && other->isVisible()) {
          ++moreBoxes;
          other->reject();
        }
      }
    });
    closer.start(20);
    QTest::keyClick(frm->Handle(), Qt::Key_Return);
    QTest::keyClick(frm->Handle(), Qt::Key_Left);
    QTest::keyClick(frm->Handle(), Qt::Key_Escape);
    formClosed = frm->Handle()->close();
    formVisible = frm->Visible();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  QTest::keyClick(frm->Handle(), Qt::Key_Return);
  EXPECT_EQ(moreBoxes, 0) << "keys on the form opened more boxes";
  EXPECT_FALSE(formClosed) << "the form closed under its box";
  EXPECT_TRUE(formVisible) << "a key or a close request on the form closed it under its box";
  EXPECT_EQ(OpenBox(), nullptr);
}

// The window system may leave the keyboard focus on the form while its box is open (sway does).
// The keys that answer a box act on it from there, as on the box itself, and the form still
// takes none: the box closes, no second one opens and the form stays.
TEST_F(Keyboard, ReturnEnterSpaceAndEscapeOnTheFormAnswerItsBox) {
  for (auto [key, mods] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                           std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)},
                           std::pair{Qt::Key_Space, Qt::KeyboardModifiers()},
                           std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()}}) {
    SCOPED_TRACE(QTest::toString(key));
    bool opened = false;
    bool heldOthers = false;
    bool answered = false;
    QObject timers; // after what the timer captures: see Press
    QTimer::singleShot(30, &timers, [&, key = key, mods = mods] {
      QDialog* box = OpenBox();
      if (box == nullptr) {
        return;
      }
      opened = true;
      // Keys that are not the box's own stay held: no second box, and this one stays open.
      for (Qt::Key other : {Qt::Key_A, Qt::Key_Right, Qt::Key_Tab}) {
        QTest::keyClick(frm->Handle(), other);
      }
      heldOthers = OpenBox() == box;
      QTest::keyClick(frm->Handle(), key, mods);
      answered = QTest::qWaitFor([&] { return !box->isVisible(); }, 1000);
      if (OpenBox() != nullptr) {
        QTest::keyClick(OpenBox(), Qt::Key_Escape);
      }
    });
    QTest::keyClick(frm->Handle(), Qt::Key_Return);
    ASSERT_TRUE(opened) << "Return opened no box";
    EXPECT_TRUE(heldOthers) << "A, Right or Tab on the form acted on its box";
    EXPECT_TRUE(answered) << "the key on the form left its box open";
    EXPECT_TRUE(frm->Visible()) << "the key on the form closed the form under its box";
    EXPECT_EQ(OpenBox(), nullptr);
  }
}

// A key typed just after the one that answers the box can reach the form before the box's loop
// has returned: it is the form's, and acts there once that loop is over, not inside it. (Under
// sway, an Escape typed as soon as the box had gone was lost, and the program ran on.)
TEST_F(Keyboard, AKeyTypedAsItsBoxClosesActsOnTheFormOnceTheBoxIsGone) {
  // A full table, so that the ticks behind the boxes leave the percentage where it is.
  Table.ParticleCount = 1000;
  bool firstReturned = false;
  bool secondOpened = false;
  bool secondAfterFirst = false;
  QString secondText;
  QObject timers; // after what the timers capture: see Press
  QTimer::singleShot(30, &timers, [&] {
    if (OpenBox() == nullptr) {
      return;
    }
    QTest::keyClick(frm->Handle(), Qt::Key_Escape);
    QTest::keyClick(frm->Handle(), Qt::Key_Left);
  });
  // The box Left opens, looked at and dismissed from inside its own loop, wherever that runs.
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QDialog* box = OpenBox();
    const QString text = box != nullptr ? box->findChild<QLabel*>()->text() : QString();
    if (text.startsWith(QStringLiteral("Для"))) {
      secondOpened = true;
      secondAfterFirst = firstReturned;
      secondText = text;
      QTest::keyClick(box, Qt::Key_Escape);
    }
  });
  look.start(10);
  QTest::keyClick(frm->Handle(), Qt::Key_Return);
  firstReturned = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return secondOpened && OpenBox() == nullptr; }, 10000))
      << "Left, typed on the form as its box closed, was lost";
  EXPECT_TRUE(secondAfterFirst) << "Left acted on the form inside the first box's loop";
  EXPECT_EQ(secondText.toStdString(), "Для Ирмены Горваловны Тешуловой\nВЫПОЛНЕНО 100% !!!");
  EXPECT_TRUE(frm->Visible());
}

// It ends the form the suite shares. CTest runs each case in a process of its own, and a run of
// the whole binary takes the cases in the order they are written, this one last.
TEST_F(Keyboard, EscapeClosesTheMainForm) {
  ASSERT_TRUE(frm->Visible());
  QTest::keyClick(frm->Handle(), Qt::Key_Escape);
  EXPECT_FALSE(frm->Visible());
}

} // namespace
