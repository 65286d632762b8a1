// test_run.cpp: runs a test program's tests and tells CTest a run that skipped some from one that
// passed.
#include "tests/support/test_run.h"

#include <gtest/gtest.h>

namespace quillbrook::testing {

int RunAllTests() {
  const int status = RUN_ALL_TESTS();
  if (status == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) {
    return kSkippedStatus;
  }
  return status;
}

}  // namespace quillbrook::testing
