// views_test_main.cpp: runs the tests of the Windows view parts; a crash ends them at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/test_run.h"

namespace {

// Wine would otherwise start its debugger and wait for it.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  std::fprintf(stderr, "views tests: crashed with exception 0x%08lX at %p\n",
               exception->ExceptionRecord->ExceptionCode,
               exception->ExceptionRecord->ExceptionAddress);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  SetUnhandledExceptionFilter(ReportCrash);
  ::testing::InitGoogleTest(&argc, argv);
  return quillbrook::testing::RunAllTests();
}
