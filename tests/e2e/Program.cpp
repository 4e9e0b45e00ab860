#include "e2e/Program.h"

#ifndef TREVAN_PROGRAM
#error "TREVAN_PROGRAM names the built program"
#endif

namespace e2e {

long MostTicksIn(Clock::duration elapsed) { return elapsed / kTickPeriod + 1; }

Program::Program(const std::map<std::string, std::string>& environment, const std::string& dir,
                 const std::vector<std::string>& arguments)
    : stdoutPath_(dir + "/program.out"), stderrPath_(dir + "/program.err") {
  ChildProcess::Options options;
  options.argv = {TREVAN_PROGRAM};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.env = environment;
  options.stdoutPath = stdoutPath_;
  options.stderrPath = stderrPath_;
  process_ = std::make_unique<ChildProcess>(options);
}

long Program::TicksSoFar() const { return MostTicksIn(Clock::now() - process_->Started()); }

} // namespace e2e
