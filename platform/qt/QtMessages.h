#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// How what Qt says reaches the user. Installed once, before Qt starts, for the life of the
// process:
// - a fatal error from Qt, at any time, becomes one line on stderr and exit status 1: never an
//   abort, a core dump or a page of Qt's messages;
// - while Qt connects to the window system, everything it and the libraries under it write is
//   held back, so a failed start is the one line alone and a good start prints nothing;
// - once running, Qt's warnings are printed as Qt prints them, but each text only once and no
//   more than kMostTexts texts in all, so a fault repeated on every frame cannot flood the
//   terminal;
// - a lost Wayland compositor or X server is a fatal error like any other: Qt only warns and
//   then ends the process itself (for Wayland status 1 up to Qt 6.4, 255 from 6.5 on, its text
//   or none at all when two of its threads race) or, on newer Qt, only its event loop, so the
//   first message Qt gives once the connection has failed becomes the program's one line and
//   status 1 instead;
// - QT_LOGGING_RULES or QT_DEBUG_PLUGINS (or WAYLAND_DEBUG, for libwayland) in the environment
//   ask for diagnostics: then all of them are printed, start-up included, and only the fatal
//   handling stays.
class QtMessages {
public:
  // `startFailure` gives the line for a fatal error during start-up, what the user has to fix;
  // later fatal errors are Qt's own text after "`program`: ".
  QtMessages(const char* program, std::string (*startFailure)());
  ~QtMessages();
  QtMessages(const QtMessages&) = delete;
  QtMessages& operator=(const QtMessages&) = delete;

  // Qt is about to connect: hold back what is written to stderr until Started() or Fail().
  void Starting();
  // The connection stands: stderr is the user's again, and a Wayland connection is watched.
  void Started();
  // The Qt application object is about to go, and its connection with it: no longer watched.
  void Closing();

  // If the connection to the window system has failed, ends the process with the program's
  // line for that, as Fail does; for a loop that ended without a word from Qt.
  void FailIfDisconnected();

  // Ends the process with `line` on stderr and status 1; usable at any time, from any thread.
  // Should two threads fail at once, one line is written, and the other thread waits for the end.
  [[noreturn]] void Fail(const std::string& line);

private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
  void Write(const std::string& text) const;
  void RestoreStderr();
  // The program's line for a failed connection to the window system; empty while it stands.
  std::string LostConnection() const;

  static constexpr std::size_t kMostTexts = 100;

  const char* program_;
  std::string (*startFailure_)();
  QtMessageHandler qtDefault_;
  // The user asked for diagnostics.
  bool diagnostics_;
  // Read by the handler on whichever thread Qt speaks.
  std::atomic<bool> starting_{false};
  // Where our lines go: a copy of stderr while stderr itself is held back. Read by Qt's threads
  // too, whenever one of them reports something.
  std::atomic<int> userStderr_{2};
  // That copy, made once. It is never closed: a thread may have read its number just before
  // stderr was given back, and must not write into whatever file would reuse it. Once stderr is
  // back it is the same open file as fd 2, so such a late write still reaches the user.
  int savedStderr_ = -1;
  // The Wayland display Qt is connected to, or null: once its connection has failed, whatever Qt
  // says is its last word before it ends the process.
  std::atomic<void*> wayland_{nullptr};
  // The same for the X server's xcb connection.
  std::atomic<void*> x11_{nullptr};
  std::atomic<bool> failing_{false};
  // The texts passed on so far.
  std::mutex printedGuard_;
  std::vector<std::string> printed_;
};

} // namespace platform
