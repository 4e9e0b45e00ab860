#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/qt/CentreOnScreen.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/MessageDialog.h"
#include "runtime/TextCodec.h"

#include <QString>

namespace platform {
namespace {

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
