#include "e2e/ChildProcess.h"

#include "e2e/Leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

std::string ExitStatus::Describe() const {
  if (exited) {
    return "exit status " + std::to_string(code);
  }
  return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

namespace {

ExitStatus Decode(int raw) {
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signal = WTERMSIG(raw);
  }
  return status;
}

// The program's file, looked up on the child's PATH as a shell would.
std::string FindProgram(const std::string& name, const std::map<std::string, std::string>& env) {
  // A name with a slash is a path already and skips the search.
  if (name.find('/') != std::string::npos) {
    return name;
  }
  const auto path = env.find("PATH");
  std::istringstream dirs(path != env.end() ? path->second : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry means the current directory.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  throw std::runtime_error(name + " is not installed (scripts/deps test installs it)");
}

} // namespace

ChildProcess::ChildProcess(const Options& options) : leavesNothing_(options.leavesNothing) {
  if (options.argv.empty()) {
    throw std::invalid_argument("ChildProcess: no program");
  }
  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  std::vector<char*> argv;
  for (const std::string& arg : options.argv) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : options.env) {
    envStrings.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : envStrings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::vector<int> keep = options.keepFds;
  std::sort(keep.begin(), keep.end());
  const std::string program = FindProgram(options.argv.front(), options.env);
  const pid_t parent = getpid();

  started_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid_ == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) {
      _exit(126);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Only the descriptors asked for survive: the suite's own X connections and files do not
    // leak into the programs it starts.
    unsigned from = 3;
    for (const int fd : keep) {
      if (static_cast<unsigned>(fd) > from) {
        close_range(from, static_cast<unsigned>(fd) - 1, 0);
      }
      fcntl(fd, F_SETFD, 0);
      from = static_cast<unsigned>(fd) + 1;
    }
    close_range(from, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid_, pid_);
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Running() {
  // Once collected, the pid may belong to another process, so it is not waited for again.
  if (status_) {
    return false;
  }
  int raw = 0;
  const pid_t r = waitpid(pid_, &raw, WNOHANG);
  if (r == pid_) {
    status_ = Decode(raw);
    return false;
  }
  return r == 0;
}

std::optional<ExitStatus> ChildProcess::WaitFor(Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Running()) {
    // Tested after Running, so even a zero timeout polls once.
    if (Clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(2ms);
  }
  return status_;
}

void ChildProcess::Signal(int signal) const {
  if (!status_) {
    kill(pid_, signal);
  }
}

void ChildProcess::Stop(Clock::duration grace) {
  if (pid_ <= 0) {
    return;
  }
  if (Running()) {
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT); // a stopped child must run to hear the SIGTERM
    if (!WaitFor(grace)) {
      kill(-pid_, SIGKILL);
      int raw = 0;
      if (waitpid(pid_, &raw, 0) == pid_) {
        status_ = Decode(raw);
      }
    }
  }
  if (leavesNothing_) {
    ExpectGroupEnded();
  }
  // Anything the child started in its group goes with it.
  kill(-pid_, SIGKILL);
}

// What the child started and did not take with it stays in its process group, unless it made a
// session of its own (and then the display it carries gives it away: see ProcessCensus).
void ChildProcess::ExpectGroupEnded() {
  constexpr auto kExitTimeout = 10s; // for what is on its way out on a loaded machine
  std::vector<Leftover> left;
  const auto deadline = Clock::now() + kExitTimeout;
  while (!(left = GroupMembers(pid_)).empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  if (!left.empty()) {
    ADD_FAILURE() << Describe(left, " of the process group of " + std::to_string(pid_) + " still ran " +
                                        std::to_string(kExitTimeout.count()) + " s after it ended (" +
                                        (status_ ? status_->Describe() : std::string("not reaped")) + ")");
  }
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/trevan-e2e-XXXXXX";
  // mkdtemp replaces the X's in place, so the pattern afterwards holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as a destructor needs.
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace e2e
