#pragma once

#include "e2e/ChildProcess.h"

#include <set>
#include <utility>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// What a case may leave on the machine: nothing. A process the program starts for itself (a
// session bus it launches, say) can outlive it without being its child any more, and is found
// by what it carries: the display of the test's own server in its environment or on its
// command line. Those that were there before the census, the test's own server and window
// manager among them, do not count; nor does anything started with kSessionPart in its
// environment, the way the session marks what it starts for itself (a window manager's bar).
inline constexpr const char* kSessionPart = "TREVAN_E2E_SESSION_PART";

struct Leftover {
  pid_t pid;
  std::string command;
};

// The live processes of process group `group`.
std::vector<Leftover> GroupMembers(pid_t group);

// "N process(es)`what`:" and one line for each of them.
std::string Describe(const std::vector<Leftover>& processes, const std::string& what);

class ProcessCensus {
public:
  // Counts the processes that run now, to find later what `display` (":5") was left.
  explicit ProcessCensus(std::string display);

  // The processes that were not there at the census and carry the display, waiting up to
  // `timeout` for those that are on their way out; empty once none is left.
  std::vector<Leftover> AwaitLeftovers(Clock::duration timeout) const;
  // Fails the running test, naming each leftover, and kills them; true if there were none.
  bool ExpectNoneLeft(const std::string& after, Clock::duration timeout = 10s) const;

private:
  std::vector<Leftover> Leftovers() const;

  std::string display_;
  // Each by its pid and the time it started, since a pid is used again.
  std::set<std::pair<pid_t, unsigned long long>> before_;
};

} // namespace e2e
