#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/FormWindow.h"
#include "runtime/TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {
namespace {

// A title and a close button, and nothing that would minimise or maximise the box.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Room around the text and the button, and between them: a little more than a style gives a
// form, since the box holds nothing else.
constexpr int kMarginPx = 12;
constexpr int kTextToButtonPx = 12;

// The message box itself: the text, and one plain OK button centred under it; no icon, no
// space kept for one, and a fixed size. It asks for a dialog with a close button only, but a
// window manager may offer minimise anyway, and a modal box out of sight would leave every key
// of the program doing nothing. So whenever it is minimised or hidden while open it is brought
// straight back; one that will not come back is dismissed instead.
class MessageDialog : public QDialog {
public:
  // `owner` is the window the box belongs to and stays above; it may be null.
  MessageDialog(const QString& title, const QString& text, QWidget* owner);

  // Shows the box and returns once it is dismissed; the message loop runs meanwhile.
  int Run();
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // A box lost is brought back at once, as often as it takes; but it must be back, and have
  // stayed so for a moment, when a second has passed since the first loss, or it counts as
  // dismissed: a window system that keeps taking it away would otherwise fight it unseen.
  static constexpr int kComeBackMs = 1000;
  static constexpr int kSteadyMs = 250;

  bool Shown() const;
  void Lost();
  void BringBack();
  void JudgeComeBack();
  void RestoreOwner();
  void AskForModalState();

  // How long a window manager may take to focus a new box before it is asked to.
  static constexpr int kFocusWaitMs = 500;

  bool open_ = false;
  bool bringBackQueued_ = false;
  QTimer focusWait_;
  QTimer comeBack_;
  QElapsedTimer sinceLoss_;
};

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

// The owner's input, kept from it while a box is open: keys, clicks and the window system's
// request to close it do nothing. A window manager or compositor may leave the keyboard focus on
// the owner (sway answers the box's activation with urgency only), and a box the keyboard cannot
// reach could be neither closed nor left without a mouse: the keys that answer a box, Return,
// Enter, Space and Escape, are passed on to it as if it had the focus.
class HoldInput : public QObject {
public:
  explicit HoldInput(QWidget& box) : box_(box) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (box_.isVisible() && AnswersTheBox(*static_cast<QKeyEvent*>(event))) {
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

  QWidget& box_;
};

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
  AskForModalState();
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
  }
  return result();
}

void MessageDialog::AskForModalState() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) {
    return;
  }
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
  };
  constexpr std::uint32_t kAdd = 1;
  constexpr std::uint32_t kFromApplication = 1;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(winId());
  message.type = atom("_NET_WM_STATE");
  message.data.data32[0] = kAdd;
  message.data.data32[1] = atom("_NET_WM_STATE_MODAL");
  message.data.data32[3] = kFromApplication;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

void MessageDialog::done(int result) {
  open_ = false;
  focusWait_.stop();
  comeBack_.stop();
  QDialog::done(result);
}

void MessageDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    open_ = true;
  }
  QDialog::showEvent(event);
}

void MessageDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) {
    // Hidden by the program: the box is done with, and its loop is ending.
    open_ = false;
  } else if (open_) {
    // Minimised, or taken away by the window system.
    Lost();
  }
}

void MessageDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    focusWait_.stop();
  }
  if (event->type() == QEvent::WindowStateChange && open_ && isMinimized()) {
    Lost();
  }
}

bool MessageDialog::Shown() const {
  return isVisible() && !isMinimized() && windowHandle() != nullptr && windowHandle()->isExposed();
}

// Hiding and minimising each tell of the same loss; one way back answers both. It is taken from
// the event loop, once the window system has finished what it was doing with the box.
void MessageDialog::Lost() {
  sinceLoss_.start();
  if (!comeBack_.isActive()) {
    comeBack_.start(kComeBackMs);
  }
  if (!bringBackQueued_) {
    bringBackQueued_ = true;
    QTimer::singleShot(0, this, [this] { BringBack(); });
  }
}

void MessageDialog::BringBack() {
  bringBackQueued_ = false;
  if (!open_) {
    return;
  }
  RestoreOwner();
  showNormal();
  raise();
  activateWindow();
}

void MessageDialog::JudgeComeBack() {
  if (open_ && (!Shown() || sinceLoss_.elapsed() < kSteadyMs)) {
    reject();
    // Whatever became of the box, the window behind it must not stay out of sight.
    RestoreOwner();
  }
}

// Window managers minimise a dialog together with the window it belongs to; that one must come
// back too, and first, so that the box shows above it.
void MessageDialog::RestoreOwner() {
  QWidget* owner = parentWidget();
  if (owner != nullptr && owner->isMinimized()) {
    owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
  }
}

// The box learns its final size only as it is shown, and its frame only once the window manager
// has decorated it, so it is re-centred whenever either changes.
class CentreOnScreen : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // The window manager's frame is known once it has mapped the box and handed it the focus.
    if (type == QEvent::Show || type == QEvent::Resize || type == QEvent::Move || type == QEvent::WindowActivate) {
      Centre(*static_cast<QWidget*>(watched));
    }
    return false;
  }

private:
  // The widget's own frame geometry may still hold the frame from before the window manager
  // took the box in, and a move of the widget is taken relative to that. The margins the
  // window system reports now, around the client area, are what the frame is; the client area
  // is placed accordingly.
  static void Centre(QWidget& box) {
    QWindow* window = box.windowHandle();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (window == nullptr || screen == nullptr) {
      return;
    }
    const QMargins frame = window->frameMargins();
    const QRect client = box.geometry();
    const QRect area = screen->geometry();
    const int frameWidth = frame.left() + client.width() + frame.right();
    const int frameHeight = frame.top() + client.height() + frame.bottom();
    const QPoint target(area.x() + (area.width() - frameWidth) / 2 + frame.left(),
                        area.y() + (area.height() - frameHeight) / 2 + frame.top());
    if (client.topLeft() != target) {
      window->setPosition(target);
    }
  }
};

QString BoxText(const runtime::AnsiString& text) {
  QString result = QString::fromStdString(runtime::AnsiToUtf8(text));
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

// The box belongs to the main form, so that the window system keeps it above that window and
// treats the two as one program's window and its dialog.
QWidget* Owner() {
  const TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  return main != nullptr ? main->Handle() : nullptr;
}

} // namespace

void ShowMessage(const runtime::AnsiString& text) {
  MessageDialog box(QString::fromStdString(runtime::AnsiToUtf8(Application != nullptr ? Application->Title() : runtime::AnsiString())),
                    BoxText(text), Owner());
  CentreOnScreen centre;
  box.installEventFilter(&centre);
  box.Run();
}

} // namespace platform
