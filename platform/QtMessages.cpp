#include "platform/QtMessages.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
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

std::string FirstLine(const QString& message) {
  const std::string text = message.toStdString();
  return text.substr(0, text.find('\n'));
}

} // namespace

QtMessages::QtMessages(const char* program, std::string (*startFailure)())
    : program_(program), startFailure_(startFailure), qtDefault_(qInstallMessageHandler(Handle)),
      diagnostics_(Set("QT_LOGGING_RULES") || Set("QT_DEBUG_PLUGINS") || Set("WAYLAND_DEBUG")) {
  gRoute = this;
}

QtMessages::~QtMessages() {
  Started();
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
  const int copy = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (copy >= 0 && null >= 0 && ::dup2(null, 2) == 2) {
    userStderr_ = copy;
  } else if (copy >= 0) {
    ::close(copy);
  }
  if (null >= 0) {
    ::close(null);
  }
}

void QtMessages::Started() {
  starting_ = false;
  // Qt's other threads may be writing to the saved copy: they move over to fd 2 once it is the
  // user's stderr again, and only then is the copy closed.
  const int copy = userStderr_.load();
  if (copy != 2) {
    ::dup2(copy, 2);
    userStderr_.store(2);
    ::close(copy);
  }
}

void QtMessages::Fail(const std::string& line) {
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
