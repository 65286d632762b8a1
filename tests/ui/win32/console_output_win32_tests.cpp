// console_output_win32_tests.cpp: the lines of --help and --version reach a redirected output.
#include "ui/win32/console_output_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace quillbrook {
namespace {

// The text written to the standard handle while it is the write end of a pipe, as after
// `quillbrook --version > file` or `| more`.
std::string WrittenThroughPipe(DWORD standardHandle, const std::string& text, bool& written) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (CreatePipe(&reader, &writer, nullptr, 1 << 16) == FALSE) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  HANDLE saved = GetStdHandle(standardHandle);
  SetStdHandle(standardHandle, writer);
  written = WriteToConsole(standardHandle, text);
  SetStdHandle(standardHandle, saved);
  CloseHandle(writer);
  std::string read;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(reader, buffer, sizeof(buffer), &count, nullptr) != FALSE && count > 0) {
    read.append(buffer, count);
  }
  CloseHandle(reader);
  return read;
}

TEST(ConsoleOutputWin32, ARedirectedOutputGetsTheUtf8TextWhole) {
  // Many lines, not ASCII: written as the bytes they are, not converted to a code page. Less than
  // the pipe holds, since it is read only afterwards.
  std::string longText;
  for (int i = 0; i < 2000; ++i) {
    longText += "Zeile \xc3\xa4\xc3\xb6\xc3\xbc " + std::to_string(i) + "\n";
  }
  const std::string texts[] = {"quillbrook 0.1.0\n", longText};
  for (const DWORD handle : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    for (const std::string& text : texts) {
      bool written = false;
      EXPECT_EQ(WrittenThroughPipe(handle, text, written), text);
      EXPECT_TRUE(written);
    }
  }
}

}  // namespace
}  // namespace quillbrook
