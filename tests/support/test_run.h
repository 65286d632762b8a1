// test_run.h: runs a test program's tests and tells CTest a run that skipped some from one that
// passed.
#pragma once

namespace quillbrook::testing {

// The exit status that CTest, through each test program's SKIP_RETURN_CODE, reports as a skip.
inline constexpr int kSkippedStatus = 77;

// RUN_ALL_TESTS(), except that a run in which no test failed but some skipped ends with
// kSkippedStatus. CTest runs each test program whole, so without it a skipped test would count
// as passed; this way the program shows as skipped, and CI, which allows no skip, fails.
int RunAllTests();

}  // namespace quillbrook::testing
