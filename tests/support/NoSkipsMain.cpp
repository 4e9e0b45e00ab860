// The main of every GoogleTest binary here: GoogleTest's own, except that a case skipped because
// its suite's set-up failed fails instead.
//
// GoogleTest reports every case of a suite as skipped when the suite's SetUpTestSuite fails (an
// exception, a failed assertion), and CTest, told by gtest_discover_tests to look for that
// report, then counts each as skipped and the run as passed: a suite that tests nothing would
// go unnoticed. A case that skips itself, saying why (a kernel that gives no namespace the case
// needs), stays skipped.

#include <gtest/gtest.h>

namespace {

class SkipsFail : public testing::EmptyTestEventListener {
  // Appended after GoogleTest's printer, so it hears of a case's end before the printer does
  // (GoogleTest tells of ends in the reverse order): the case is reported failed, with the reason.
  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
    if (test.result()->Skipped() && suite != nullptr && suite->ad_hoc_test_result().Failed()) {
      ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                    << " was skipped because its suite's set-up failed (see above)";
    }
  }
};

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
  return RUN_ALL_TESTS();
}
