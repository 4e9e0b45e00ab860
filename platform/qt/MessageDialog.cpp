#include "platform/qt/MessageDialog.h"

#include "platform/qt/BoxTitleBar.h"
#include "present/x11/X11ModalState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
namespace {

// A title and a close button, and nothing that would minimise or maximise the box.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Room around the text and the button, and between them: a little more than a style gives a
// form, since the box holds nothing else.
constexpr int kMarginPx = 12;
constexpr int kTextToButtonPx = 12;

// The owner's input, kept from it while a box is open: keys, clicks and the window system's
// request to close it do nothing. A window manager or compositor may leave the keyboard focus on
// the owner (sway answers the box's activation with urgency only), and a box the keyboard cannot
// reach could be neither closed nor left without a mouse: the keys that answer a box, Return,
// Enter, Space and Escape, are passed on to it as if it had the focus.
// The hold ends with the box, but the box's loop returns a little later, and until then the
// owner's keys still come here: one typed just after the key that closed the box (Escape to end
// the program, say) was the owner's, so it is kept and handed back once the loop has returned,
// for the owner to take in its turn, after its handler that opened the box.
class HoldInput : public QObject {
public:
  explicit HoldInput(QDialog& box) : box_(box) {
    connect(&box, &QDialog::finished, this, [this] { done_ = true; });
  }

  // The owner's keys that came after the box was done, posted to it in the order they came.
  void HandBack(QObject& owner) {
    for (std::unique_ptr<QEvent>& key : late_) {
      QCoreApplication::postEvent(&owner, key.release());
    }
    late_.clear();
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (done_) {
        late_.emplace_back(event->clone());
      } else if (box_.isVisible() && AnswersTheBox(*static_cast<QKeyEvent*>(event))) {
        QWidget* target = box_.focusWidget() != nullptr ? box_.focusWidget() : &box_;
        QCoreApplication::sendEvent(target, event);
      }
      return true;
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    case QEvent::Close:
      event->ignore();
      return true;
    default:
      return false;
    }
  }

private:
  static bool AnswersTheBox(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
      return true;
    default:
      return false;
    }
  }

  QDialog& box_;
  bool done_ = false;
  std::vector<std::unique_ptr<QEvent>> late_;
};

} // namespace

MessageDialog::MessageDialog(const QString& title, const QString& text, QWidget* owner) : QDialog(owner, kBoxFlags) {
  setWindowTitle(title);

  auto* label = new QLabel(text, this);
  label->setTextFormat(Qt::PlainText);

  // A button made here rather than a standard one: the style would give that an icon.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setIcon(QIcon());
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMarginPx, kMarginPx, kMarginPx, kMarginPx);
  layout->setSpacing(kTextToButtonPx);
  layout->addWidget(label);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // The box takes the size of its text and keeps it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (BoxTitleBar::Needed()) {
    BoxTitleBar::Put(*this, *layout);
  }
  ok->setFocus();

  comeBack_.setSingleShot(true);
  focusWait_.setSingleShot(true);
  connect(&focusWait_, &QTimer::timeout, this, [this] {
    if (open_ && !isActiveWindow()) {
      activateWindow();
    }
  });
  connect(&comeBack_, &QTimer::timeout, this, [this] { JudgeComeBack(); });
}

// Qt asks the window manager to activate a window it treats as modal as it maps it, and again
// whenever a window it blocks loses the focus (_NET_ACTIVE_WINDOW); i3 answers an activation of
// any window but the full-screen one by taking that one out of full screen, for good. So the box
// is not modal to Qt: it is shown as an ordinary dialog of the main window, which a window
// manager focuses by itself (one that does not is asked to after a moment), the window manager
// is told that it is modal, as EWMH asks for a mapped window, and the main window's input is held
// here until the box is done.
int MessageDialog::Run() {
  HoldInput hold(*this);
  QWidget* owner = parentWidget();
  if (owner != nullptr) {
    owner->installEventFilter(&hold);
  }
  show();
  // What the box is, for whoever asks; Qt does not take it up for a window already shown.
  setWindowModality(Qt::ApplicationModal);
  AskForModalState(static_cast<std::uint32_t>(winId()));
  if (!isActiveWindow()) {
    focusWait_.start(kFocusWaitMs);
  }
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  if (isVisible()) {
    loop.exec(QEventLoop::DialogExec);
  }
  if (owner != nullptr) {
    owner->removeEventFilter(&hold);
    hold.HandBack(*owner);
  }
  return result();
}

void MessageDialog::done(int result) {
  open_ = false;
  focusWait_.stop();
  comeBack_.stop();
  QDialog::done(result);
}

} // namespace platform
