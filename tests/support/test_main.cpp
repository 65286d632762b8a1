// test_main.cpp: the main of every test program that needs nothing around its tests.
#include <gmock/gmock.h>

#include "tests/support/test_run.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  return quillbrook::testing::RunAllTests();
}
