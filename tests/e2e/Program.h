#pragma once

#include "e2e/ChildProcess.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// The timer's period: Timer1's Interval in resources/Unit1.dfm, which the build reads from there.
inline constexpr std::chrono::milliseconds kTickPeriod{TREVAN_TICK_PERIOD_MS};

// An upper bound on the timer ticks the program can run in `elapsed`: the timer fires at most
// once per period counted from the start, however late some ticks come.
long MostTicksIn(Clock::duration elapsed);

// The program under test, started on a session as a person's desktop would start it.
class Program {
public:
  explicit Program(const std::map<std::string, std::string>& environment, const std::string& dir,
                   const std::vector<std::string>& arguments = {});
  ChildProcess& Process() { return *process_; }
  std::string Stderr() const { return ReadFile(stderrPath_); }
  std::string Stdout() const { return ReadFile(stdoutPath_); }
  // MostTicksIn the time since it started.
  long TicksSoFar() const;

private:
  std::string stdoutPath_;
  std::string stderrPath_;
  std::unique_ptr<ChildProcess> process_;
};

} // namespace e2e
