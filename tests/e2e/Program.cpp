#include "e2e/Program.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

#ifndef TREVAN_SEEDED_PROGRAM
#error "TREVAN_SEEDED_PROGRAM names the built program that takes a seed"
#endif

namespace e2e {

std::uint64_t ChooseSeed() {
  if (const char* given = std::getenv("TREVAN_E2E_SEED"); given != nullptr && *given != '\0') {
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(given, &end, 10);
    if (*end != '\0') {
      throw std::invalid_argument(std::string("TREVAN_E2E_SEED is not a number: ") + given);
    }
    return seed;
  }
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32U) | device();
}

long MostTicksIn(Clock::duration elapsed) { return elapsed / kTickPeriod + 1; }

Program::Program(const std::map<std::string, std::string>& environment, const std::string& dir,
                 const std::vector<std::string>& arguments, std::uint64_t seed)
    : seed_(arguments.empty() ? seed : 0), stdoutPath_(dir + "/program.out"), stderrPath_(dir + "/program.err") {
  ChildProcess::Options options;
  // The ways of starting it other than the default (a window given it, say) are the shipped
  // program's own; the default start runs the seeded build, so that a failure can be replayed.
  if (arguments.empty()) {
    options.argv = {TREVAN_SEEDED_PROGRAM, std::to_string(seed)};
  } else {
    options.argv = {TREVAN_PROGRAM};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  }
  options.env = environment;
  options.stdoutPath = stdoutPath_;
  options.stderrPath = stderrPath_;
  options.leavesNothing = true;
  process_ = std::make_unique<ChildProcess>(options);
}

long Program::TicksSoFar() const { return MostTicksIn(Clock::now() - process_->Started()); }

} // namespace e2e
