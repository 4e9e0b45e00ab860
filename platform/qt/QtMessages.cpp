#include "platform/qt/QtMessages.h"

#include "runtime/PrintableText.h"

#include <QGuiApplication>
#include <QString>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// Qt's handler is a plain function, so it finds the route here; any of Qt's threads may ask.
std::atomic<QtMessages*> gRoute{nullptr};

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt's text may repeat what it was given from outside (a display name, say).
std::string FirstLine(const QString& message) {
  const std::string text = message.toStdString();
  return runtime::Printable(text.substr(0, text.find('\n')));
}

} // namespace

QtMessages::QtMessages(const char* program, std::string (*startFailure)())
    : program_(program), startFailure_(startFailure), qtDefault_(qInstallMessageHandler(Handle)),
      diagnostics_(Set("QT_LOGGING_RULES") || Set("QT_DEBUG_PLUGINS") || Set("WAYLAND_DEBUG")) {
  gRoute = this;
}

QtMessages::~QtMessages() {
  Closing();
  RestoreStderr();
  qInstallMessageHandler(qtDefault_);
  QtMessages* self = this;
  gRoute.compare_exchange_strong(self, nullptr);
}

void QtMessages::Starting() {
  starting_ = true;
  if (diagnostics_ || userStderr_ != 2) {
    return;
  }
  // Not only Qt speaks while it connects: libwayland, for one, writes its complaint about a
  // missing socket straight to stderr, before Qt's own fatal error reaches the handler.
  if (savedStderr_ < 0) {
    savedStderr_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  }
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedStderr_ >= 0 && null >= 0 && ::dup2(null, 2) == 2) {
    userStderr_ = savedStderr_;
  }
  if (null >= 0) {
    ::close(null);
  }
}

void QtMessages::Started() {
  starting_ = false;
  RestoreStderr();
  if (auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    x11_ = x11->connection();
  }
  // QT_WAYLAND_RECONNECT (Qt 6.6 on) asks Qt to connect again instead of ending: then a lost
  // connection is no last word.
  if (qGuiApp != nullptr && QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
      !Set("QT_WAYLAND_RECONNECT")) {
    if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface()) {
      wayland_ = native->nativeResourceForIntegration("wl_display");
    }
  }
}

void QtMessages::Closing() {
  wayland_ = nullptr;
  x11_ = nullptr;
}

std::string QtMessages::LostConnection() const {
  // libwayland keeps the error that ended the connection, xcb that it has ended; reading either
  // is safe from any thread.
  if (void* display = wayland_.load()) {
    if (const int error = wl_display_get_error(static_cast<wl_display*>(display)); error != 0) {
      return std::string(program_) + ": lost the connection to the Wayland compositor (" + std::strerror(error) + ")";
    }
  }
  if (void* connection = x11_.load(); connection != nullptr && xcb_connection_has_error(static_cast<xcb_connection_t*>(connection)) != 0) {
    return std::string(program_) + ": lost the connection to the X server";
  }
  return {};
}

void QtMessages::FailIfDisconnected() {
  if (const std::string line = LostConnection(); !line.empty()) {
    Fail(line);
  }
}

void QtMessages::RestoreStderr() {
  // The saved copy stays open (see savedStderr_): fd 2 becomes the user's stderr again and the
  // threads move over to it, while one still holding the copy writes to the same file.
  if (userStderr_.load() != 2) {
    ::dup2(savedStderr_, 2);
    userStderr_.store(2);
  }
}

void QtMessages::Fail(const std::string& line) {
  if (failing_.exchange(true)) {
    // Another thread is writing its line and ending the process.
    for (;;) {
      ::pause();
    }
  }
  Write(line + "\n");
  // _Exit: no atexit handlers or static destructors running into a half-torn-down Qt, no core.
  std::_Exit(1);
}

void QtMessages::Write(const std::string& text) const {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(userStderr_.load(), data, left);
    if (written <= 0) {
      return;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void QtMessages::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  QtMessages* self = gRoute.load();
  if (self == nullptr) {
    return;
  }
  self->FailIfDisconnected();
  if (type == QtFatalMsg) {
    self->Fail(self->starting_ ? self->startFailure_() : std::string(self->program_) + ": " + FirstLine(message));
  }
  if (!self->diagnostics_) {
    // A good start says nothing: what Qt reports on the way, such as the session having no
    // XDG_RUNTIME_DIR, is of no use to someone watching sparks.
    if (self->starting_) {
      return;
    }
    const std::lock_guard<std::mutex> lock(self->printedGuard_);
    std::string text = message.toStdString();
    if (self->printed_.size() >= kMostTexts ||
        std::find(self->printed_.begin(), self->printed_.end(), text) != self->printed_.end()) {
      return;
    }
    self->printed_.push_back(std::move(text));
  }
  self->qtDefault_(type, context, message);
}

} // namespace platform
