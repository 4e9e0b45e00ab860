#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/MessageDialog.h"
#include "platform/TextCodec.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace platform {
namespace {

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

QString BoxText(const AnsiString& text) {
  QString result = QString::fromStdString(AnsiToUtf8(text));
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

void ShowMessage(const AnsiString& text) {
  MessageDialog box(QString::fromStdString(AnsiToUtf8(Application != nullptr ? Application->Title() : AnsiString())),
                    BoxText(text), Owner());
  CentreOnScreen centre;
  box.installEventFilter(&centre);
  box.exec();
}

} // namespace platform
