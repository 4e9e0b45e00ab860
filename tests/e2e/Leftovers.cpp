/*
 * Finds processes by reading /proc, and judges which of them a test left running. A census records
 * the pid and start time of the processes present when it is built; a later look takes the live
 * ones that are not in that record and checks their environment and arguments for the display. The
 * waiting method repeats that look until it finds nothing or time is up, and the expecting method
 * turns what remains into a test failure and kills it. Since processes come and go during a scan,
 * one whose stat cannot be read is passed over.
 */
#include "e2e/Leftovers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

// The NUL-separated strings of a /proc file; empty when it cannot be read (another user's
// process, or one that has gone).
std::vector<std::string> Strings(const std::string& path) {
  std::vector<std::string> strings;
  std::istringstream in(ReadFile(path));
  for (std::string s; std::getline(in, s, '\0');) {
    strings.push_back(s);
  }
  return strings;
}

struct Stat {
  char state;
  pid_t group;
  unsigned long long started; // in clock ticks since boot
};

std::optional<Stat> ReadStat(pid_t pid) {
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name, in parentheses, may hold anything; the fields after it are plain.
  const auto close = text.rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  // Steps over the parenthesis and the blank after it, so reading starts at the state, field 3 of
  // the line.
  std::istringstream fields(text.substr(close + 2));
  Stat stat{};
  std::string skip;
  fields >> stat.state >> skip >> stat.group;
  // State, parent and group were fields 3 to 5; sixteen more (6 to 21) are dropped so that the
  // next read yields field 22, the start time.
  for (int field = 6; field < 22; ++field) {
    fields >> skip;
  }
  fields >> stat.started;
  if (!fields) {
    return std::nullopt;
  }
  return stat;
}

std::vector<pid_t> Pids() {
  std::vector<pid_t> pids;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) {
    return pids;
  }
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Entries such as "self" or "meminfo" stop the conversion before their end and are left out.
    if (*end == '\0' && pid > 0) {
      pids.push_back(static_cast<pid_t>(pid));
    }
  }
  closedir(dir);
  return pids;
}

bool Ended(const Stat& stat) { return stat.state == 'Z' || stat.state == 'X'; }

std::string CommandOf(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string command;
  for (const std::string& arg : Strings(proc + "/cmdline")) {
    command += (command.empty() ? "" : " ") + arg;
  }
  // Kernel threads have no command line, so the short name stands in, in brackets as ps shows it.
  if (command.empty()) {
    command = ReadFile(proc + "/comm");
    command = "[" + command.substr(0, command.find('\n')) + "]";
  }
  return command;
}

bool NamesDisplay(const std::string& value, const std::string& display) {
  // The dot keeps display numbers apart: for ":5", both ":5" and ":5.0" match, but ":50" does not.
  return value == display || value.rfind(display + ".", 0) == 0;
}

} // namespace

std::vector<Leftover> GroupMembers(pid_t group) {
  std::vector<Leftover> members;
  for (const pid_t pid : Pids()) {
    // A zombie stays in its group until its parent waits for it, so it must be left out here.
    if (const auto stat = ReadStat(pid); stat && !Ended(*stat) && stat->group == group) {
      members.push_back({pid, CommandOf(pid)});
    }
  }
  return members;
}

std::string Describe(const std::vector<Leftover>& processes, const std::string& what) {
  // `what` follows directly, so it has to bring its own leading space.
  std::string text = std::to_string(processes.size()) + " process(es)" + what + ":";
  for (const Leftover& process : processes) {
    text += "\n  " + std::to_string(process.pid) + " " + process.command;
  }
  return text;
}

ProcessCensus::ProcessCensus(std::string display) : display_(std::move(display)) {
  for (const pid_t pid : Pids()) {
    if (const auto stat = ReadStat(pid)) {
      before_.emplace(pid, stat->started);
    }
  }
}

std::vector<Leftover> ProcessCensus::Leftovers() const {
  std::vector<Leftover> found;
  for (const pid_t pid : Pids()) {
    const auto stat = ReadStat(pid);
    // A zombie has ended; only its parent's wait is missing.
    if (!stat || Ended(*stat) || before_.count({pid, stat->started}) != 0) {
      continue;
    }
    const std::string proc = "/proc/" + std::to_string(pid);
    bool carries = false;
    bool sessionPart = false;
    for (const std::string& entry : Strings(proc + "/environ")) {
      // Matching at position 0 keeps out variables that merely end in the same word, such as
      // WAYLAND_DISPLAY; 8 is the length of "DISPLAY=".
      carries = carries || (entry.rfind("DISPLAY=", 0) == 0 && NamesDisplay(entry.substr(8), display_));
      sessionPart = sessionPart || entry.rfind(std::string(kSessionPart) + "=", 0) == 0;
    }
    for (const std::string& arg : Strings(proc + "/cmdline")) {
      carries = carries || NamesDisplay(arg, display_);
    }
    if (carries && !sessionPart) {
      found.push_back({pid, CommandOf(pid)});
    }
  }
  return found;
}

std::vector<Leftover> ProcessCensus::AwaitLeftovers(Clock::duration timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::vector<Leftover> left = Leftovers();
    // The deadline is tested after a look, so even a zero timeout gets one.
    if (left.empty() || Clock::now() >= deadline) {
      return left;
    }
    std::this_thread::sleep_for(50ms);
  }
}

bool ProcessCensus::ExpectNoneLeft(const std::string& after, Clock::duration timeout) const {
  const std::vector<Leftover> left = AwaitLeftovers(timeout);
  if (left.empty()) {
    return true;
  }
  // Killed so that they cannot run on into later cases; their commands were already read for the
  // message below.
  for (const Leftover& process : left) {
    kill(process.pid, SIGKILL);
  }
  ADD_FAILURE() << Describe(left, " that carry display " + display_ + " still ran " +
                                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                                      " s after " + after + ", left behind");
  return false;
}

} // namespace e2e
