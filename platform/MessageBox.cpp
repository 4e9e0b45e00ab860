#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/FormWindow.h"
#include "runtime/TextCodec.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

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

  bool open_ = false;
  bool bringBackQueued_ = false;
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
  connect(&comeBack_, &QTimer::timeout, this, [this] { JudgeComeBack(); });
}

void MessageDialog::done(int result) {
  open_ = false;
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
  box.exec();
}

} // namespace platform
