// The main of every GoogleTest binary here: GoogleTest's own, except that a case reported as
// skipped fails instead.
//
// GoogleTest reports every case of a suite as skipped when the suite's SetUpTestSuite fails (an
// exception, a failed assertion), and CTest, told by gtest_discover_tests to look for that
// report, then counts each as skipped and the run as passed: a suite that tests nothing would
// go unnoticed. No case here skips on purpose, so a skipped case is a fault of the test.

#include <gtest/gtest.h>

namespace {

class SkipsFail : public testing::EmptyTestEventListener {
  // Appended after GoogleTest's printer, so it hears of a case's end before the printer does
  // (GoogleTest tells of ends in the reverse order): the case is reported failed, with the reason.
  void OnTestEnd(const testing::TestInfo& test) override {
    if (test.result()->Skipped()) {
      ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                    << " was skipped: nothing here skips on purpose, so its suite's set-up failed or the case "
                       "gave up (see above)";
    }
  }
};

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
  return RUN_ALL_TESTS();
}
