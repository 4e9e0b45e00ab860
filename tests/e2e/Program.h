#pragma once

#include "e2e/ChildProcess.h"

#include <chrono>
#include <cstdint>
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

// The seed a program started now is given: TREVAN_E2E_SEED when it is set (to run a failed case
// again as it was), otherwise a fresh one.
std::uint64_t ChooseSeed();

// The program under test, started on a session as a person's desktop would start it: the
// program's own form unit, with its generator seeded with `seed` (tests/e2e/SeededProgram.cpp).
class Program {
public:
  explicit Program(const std::map<std::string, std::string>& environment, const std::string& dir,
                   const std::vector<std::string>& arguments = {}, std::uint64_t seed = ChooseSeed());
  // The seed the program was given; 0 for a program started with arguments, which is the
  // shipped program itself and seeds its generator from the clock.
  std::uint64_t Seed() const { return seed_; }
  ChildProcess& Process() { return *process_; }
  std::string Stderr() const { return ReadFile(stderrPath_); }
  std::string Stdout() const { return ReadFile(stdoutPath_); }
  // MostTicksIn the time since it started.
  long TicksSoFar() const;

private:
  std::uint64_t seed_;
  std::string stdoutPath_;
  std::string stderrPath_;
  std::unique_ptr<ChildProcess> process_;
};

} // namespace e2e
