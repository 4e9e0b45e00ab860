#include "platform/Application.h"

#include "platform/Form.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/QtMessages.h"
#include "present/wayland/QtTitleBarCheck.h"
#include "present/x11/QtSharedMemoryCheck.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/qt/SessionBus.h"
#include "runtime/PrintableText.h"
#include "runtime/TextCodec.h"
#include "platform/qt/Utf8Locale.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace platform {

TApplication* Application = nullptr;

namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The names repeated come from the environment: shown with their control characters escaped,
// so that a name cannot break the line or speak to the terminal. An empty DISPLAY is no display.
std::string NoDisplayMessage() {
  const std::string& name = Application->ProgramName();
  const std::string platform = EnvOr("QT_QPA_PLATFORM", "");
  const std::string display = EnvOr("DISPLAY", "");
  const bool wayland = platform.rfind("wayland", 0) == 0 || (platform.empty() && std::getenv("WAYLAND_DISPLAY") != nullptr &&
                                                             display.empty());
  if (wayland) {
    return name + ": cannot connect to the Wayland display '" + runtime::Printable(EnvOr("WAYLAND_DISPLAY", "wayland-0")) + "'";
  }
  if (!platform.empty() && platform.rfind("xcb", 0) != 0) {
    return name + ": cannot start the '" + runtime::Printable(platform) + "' window-system platform";
  }
  if (display.empty()) {
    return name + ": cannot open display: DISPLAY is not set";
  }
  return name + ": cannot open display '" + runtime::Printable(display) + "'";
}

} // namespace

// Qt's application object, and with it the connection to the window system.
class WindowSystem {
public:
  // Qt is given the program's name alone: the command line is the program's (--help and
  // --version, answered before this), not a way to pass Qt its -platform or -display. Qt keeps
  // a reference to the count and the vector for the life of its application object.
  explicit WindowSystem(const std::string& programName) : name_(programName), argv_{name_.data(), nullptr}, qt_(argc_, argv_) {}

  QApplication& Qt() { return qt_; }

private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2];
  QApplication qt_;
};

TApplication::TApplication(std::string programName) : TComponent(nullptr), programName_(std::move(programName)) {
  Application = this;
}

TApplication::~TApplication() {
  // Forms own widgets, which must go before the Qt application object does.
  DestroyComponents();
  screen_.reset();
  Screen = nullptr;
  if (messages_) {
    messages_->Closing();
  }
  // Qt's Wayland client (6.11 at least) can hang for good as its application object goes: a read
  // of the connection that its main thread prepared for one of its event threads, handed over
  // just before that thread is told to stop, is never cancelled, and the other event thread waits
  // in libwayland for it while the main thread waits for that thread. The windows are gone by now
  // and nothing of the program is left to tear down but the connection, which the end of the
  // process closes as well.
  if (windowSystem_ && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    std::fflush(nullptr);
    std::_Exit(exitStatus_);
  }
  windowSystem_.reset();
  if (Application == this) {
    Application = nullptr;
  }
}

void TApplication::Initialize() {
  if (windowSystem_) {
    return;
  }
  // The canvas goes to the X server by a write on every tick; one that finds the server gone
  // must fail like any other write, so that Qt reports the broken connection and the program
  // ends with its one line, instead of being killed by SIGPIPE without a word.
  std::signal(SIGPIPE, SIG_IGN);
  StartNoSessionBus();
  messages_ = std::make_unique<QtMessages>(programName_.c_str(), NoDisplayMessage);
  messages_->Starting();
  {
    const QtSharedMemoryCheck sharedMemory;
    const QtTitleBarCheck titleBars;
    windowSystem_ = std::make_unique<WindowSystem>(programName_);
  }
  // A platform that loads but finds no screen (linuxfb without a frame buffer) would only fail
  // when the form is shown.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    messages_->Fail(NoDisplayMessage());
  }
  // Qt paints into images of the screen's own format and has none below 15 bits a pixel: on an
  // 8-bit screen every paint fails, the window stays black and each frame prints a warning.
  if (screen->depth() < kLeastDepth) {
    messages_->Fail(programName_ + ": the screen has " + std::to_string(screen->depth()) +
                    "-bit colour; " + programName_ + " needs at least " + std::to_string(kLeastDepth) + "-bit colour");
  }
  messages_->Started();
  // Qt has read the locale by now; titles are set only when the form shows. Without any UTF-8
  // locale on the system there is nothing better to do than go on.
  UseUtf8CharacterType();

  // The name becomes the class of WM_CLASS on X11; the desktop file name becomes the Wayland app
  // id. Both must be that of trevan.desktop for a task-bar to group the window under its entry
  // and show its icon, even when the executable runs under another file name.
  QCoreApplication::setApplicationName(QString::fromStdString(programName_));
  QGuiApplication::setDesktopFileName(QString::fromStdString(programName_));
  // The main form closing ends the program, whatever other windows are open.
  windowSystem_->Qt().setQuitOnLastWindowClosed(false);

  const auto icon = FindProgramResource("MAINICON");
  if (!icon.empty()) {
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(
        QImage::fromData(icon.data(), static_cast<int>(icon.size()), "PNG"))));
  }

  screen_ = std::make_unique<TScreen>();
  Screen = screen_.get();
}

void TApplication::SetTitle(runtime::AnsiString title) {
  title_ = std::move(title);
  if (mainForm_ != nullptr && mainForm_->Visible()) {
    mainForm_->Handle()->setWindowTitle(QString::fromStdString(runtime::AnsiToUtf8(title_)));
  }
}

void TApplication::AddForm(TForm* form) {
  if (mainForm_ == nullptr) {
    mainForm_ = form;
  }
  form->Load();
}

void TApplication::Run() {
  if (mainForm_ == nullptr || !windowSystem_) {
    exitStatus_ = 0;
    return;
  }
  mainForm_->Show();
  int status = 0;
  if (!handlerFailure_) {
    status = QApplication::exec();
  }
  if (handlerFailure_) {
    std::rethrow_exception(std::exchange(handlerFailure_, nullptr));
  }
  // Newer Qt ends the loop where older Qt ended the process when the window system goes, and it
  // may do so without a word: the end is still the program's one line and a failure status,
  // said before Qt is torn down and has its say.
  messages_->FailIfDisconnected();
  if (status != 0) {
    messages_->Fail(programName_ + ": the window system ended the program (status " + std::to_string(status) + ")");
  }
  exitStatus_ = 0;
}

void TApplication::Terminate() { QCoreApplication::quit(); }

void TApplication::HandlerFailed(std::exception_ptr error) {
  if (!handlerFailure_) {
    handlerFailure_ = std::move(error);
  }
  // Every loop running on this thread ends, a message box's included, as control returns to it.
  QCoreApplication::exit(1);
}

} // namespace platform
