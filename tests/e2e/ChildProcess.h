#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How a child ended, as waitpid reports it.
struct ExitStatus {
  bool exited = false; // ended by returning from main or calling exit
  int code = 0;        // its exit code, when exited
  int signal = 0;      // the signal that ended it, when not
  std::string Describe() const;
};

// A process the suite started. It is the leader of its own process group and dies with the test
// binary even if that crashes (PR_SET_PDEATHSIG), and the destructor stops and reaps whatever is
// left of the group, so no test leaves a server, a window manager or a program behind.
// It is stopped as its callers stop it, a screen-saver daemon or a session: SIGTERM to it alone.
// What it started goes only by its own doing then, and for the program under test
// (Options::leavesNothing) anything of its group that outlives it fails the test.
class ChildProcess {
public:
  struct Options {
    std::vector<std::string> argv;
    std::map<std::string, std::string> env; // the whole environment: nothing is inherited
    std::string stdoutPath = "/dev/null";
    std::string stderrPath = "/dev/null";
    std::vector<int> keepFds; // descriptors the child inherits under their own numbers
    bool leavesNothing = false; // the group must have ended with the child, or the test fails
  };

  explicit ChildProcess(const Options& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  Clock::time_point Started() const { return started_; }

  // Whether the child still runs; reaps it if it has ended.
  bool Running();
  // Waits until the child ends or the deadline passes, polling; the status once it has ended.
  std::optional<ExitStatus> WaitFor(Clock::duration timeout);
  std::optional<ExitStatus> Status() const { return status_; }

  void Signal(int signal) const;
  // SIGTERM to the child, a grace period, then SIGKILL to the group; always reaps the child.
  void Stop(Clock::duration grace = 2s);

private:
  void ExpectGroupEnded();

  pid_t pid_ = -1;
  bool leavesNothing_ = false;
  Clock::time_point started_;
  std::optional<ExitStatus> status_;
};

// A private directory, removed with everything in it.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

} // namespace e2e
